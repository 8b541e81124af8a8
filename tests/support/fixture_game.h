#pragma once
// Moved to the sample-game library, which the tests link.
#include "tools/samplegame/fixture_game.h"
