#include "Text.h"
#include "Widget.h"
#include "../support/Text.h"
#include "../views/ui/Widget.h"
