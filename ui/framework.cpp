#include "ui/framework.h"
