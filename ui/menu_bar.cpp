#include "ui/menu_bar.h"
