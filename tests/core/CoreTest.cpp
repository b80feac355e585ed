#include <gtest/gtest.h>
#include "platform/core/Engine.h"
TEST(Core, Smoke) { cd::Engine e; auto* o = e.CreateObject("a"); e.Frame(0.02); EXPECT_EQ(e.Find("a"), o); }
