#pragma once

#include "drop/drop_events.h"
#include "drop/drop_form.h"

namespace zandrel {

// What a drop needs of the window it landed on: its fields and its log (DropForm), and what it
// tells and asks as it runs (DropEvents).
class DropHost : public DropForm, public DropEvents {};

}  // namespace zandrel
