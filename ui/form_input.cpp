#include "ui/form_engine.h"

// Comes with its own change.
