#include "ui/file_picker.h"
