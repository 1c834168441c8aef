#include "ui/save_stack.h"
