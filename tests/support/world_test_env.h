#pragma once
// The environment of the tests of stages, enemies, progress and saves: a fresh
// game folder as the working directory, the fixture game's databases in memory
// and the world data globals at their defaults, put back afterwards.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

class WorldDataTest : public ::testing::Test {
 protected:
  WorldDataTest();
  ~WorldDataTest() override;

  TempGameDir dir_;
};
