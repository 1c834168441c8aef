#include "ui/form_values.h"

// Comes with its own change.
