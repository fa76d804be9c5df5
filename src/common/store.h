// One reset of the whole shared store: settings to defaults, arrays released, counts cleared.
#pragma once

void ResetStore();
