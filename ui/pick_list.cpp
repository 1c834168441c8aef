#include "ui/pick_list.h"
