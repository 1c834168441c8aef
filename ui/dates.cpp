#include "ui/dates.h"

// Comes with its own change.
