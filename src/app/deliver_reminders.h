#pragma once
// `hoplark --deliver-reminders`: shows the reminders that are due while the game is closed, then
// waits (bounded) for a tap on one of them, which starts the game with --from-reminder.
#include "runtime/options.h"

namespace hl {
int DeliverReminders(const RunOptions& options);
}
