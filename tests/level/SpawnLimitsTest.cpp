// Level data that asks the running game to copy without end: each is refused at its budget with
// one error line naming what was copied and by whom, and the frames go on.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/FuzzKinds.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/level/Level.h"

namespace {

// Runs scenes whose spawners would copy without end and checks that the engine stops them by
// nesting depth, by objects copied in one frame or by objects in the whole scene. The scenes
// themselves are valid and load without an error; the refusal comes while they run and is read
// back from the log. A case pairs such a scene with words its error line must contain, and a last
// test counts the frame budget directly through Spawn.
struct Case {
  const char* what;
  const char* json;
  const char* refusal;  // the one error line, from "copied by" on
};

// A copy of a spawner inside its own template copies the template again as it starts.
const Case kCases[] = {
    {"a template whose copies copy it as they start",
     R"({"templates": [ {"name": "Road", "components": [ {"type": "FuzzSpawner", "source": "/Road"} ]} ],
         "objects": [ {"name": "Spawner", "components": [ {"type": "FuzzSpawner", "source": "/Road"} ]} ]})",
     "copied by FuzzSpawner of /Road would make copies that make copies as they start, nested "
     "more than 32 deep"},
    {"two templates that copy each other",
     R"({"templates": [ {"name": "A", "components": [ {"type": "FuzzSpawner", "source": "/B", "count": 2} ]},
                        {"name": "B", "components": [ {"type": "FuzzSpawner", "source": "/A", "count": 2} ]} ],
         "objects": [ {"name": "Spawner", "components": [ {"type": "FuzzSpawner", "source": "/A"} ]} ]})",
     "objects copied in one frame"},
    {"a live object that names itself as the object to copy",
     R"({"objects": [ {"name": "Self", "components": [ {"type": "FuzzSpawner", "source": "/Self", "count": 5} ]} ]})",
     "objects copied in one frame"},
    {"a pool of 2147483647",
     R"({"templates": [ {"name": "Car", "children": [ {"name": "Body"}, {"name": "Wheel"} ]} ],
         "objects": [ {"name": "Pool", "components": [ {"type": "FuzzSpawner", "source": "/Car", "count": 2147483647} ]} ]})",
     "copied by FuzzSpawner of /Pool would make more than 10000 objects copied in one frame"},
    {"a spawner that copies every frame",
     R"({"templates": [ {"name": "Car", "children": [ {"name": "Body"}, {"name": "Wheel"} ]} ],
         "objects": [ {"name": "Pool", "components": [ {"type": "FuzzSpawner", "source": "/Car", "count": 9000, "everyFrame": true} ]} ]})",
     "copied by FuzzSpawner of /Pool would make more than 200000 objects in the scene"},
    {"copies of itself under itself every frame, each copying again",
     R"({"objects": [ {"name": "Chain", "components": [ {"type": "FuzzSpawner", "source": "/Chain", "underSelf": true, "everyFrame": true} ]} ]})",
     "objects copied in one frame"},
};

}  // namespace

TEST(SpawnLimits, RunawayCopiesAreRefusedWithOneLineAndTheGameGoesOn) {
  for (const Case& c : kCases) {
    // The log is shared by all engines, so lines left from the case before would be counted as
    // this one's.
    cd::Log::Clear();
    cd::EngineRunner engine;
    std::string error;
    ASSERT_TRUE(cd::LoadSceneText(engine, c.json, "runaway.json", error))
        << c.what << ": " << error;
    // The scene limit takes the most frames to reach. A car is 3 objects, so the budget of 10000
    // lets through at most 3333 cars, or 9999 objects, in a frame, and it takes about twenty
    // frames to come near 200000. Fewer frames here would end that case before its refusal.
    for (int frame = 0; frame < 24; ++frame) engine.Frame(0.02);
    EXPECT_LE(engine.ObjectCount(), cd::SpawnLimits::kObjects) << c.what;
    EXPECT_GE(cd::Log::Count(cd::LogLevel::Error, c.refusal), 1) << c.what;
    int refusals = 0;
    for (const cd::LogLine& l : cd::Log::Lines()) {
      // Only error lines are held to the wording and counted; other levels may say what they like.
      if (l.level != cd::LogLevel::Error) continue;
      EXPECT_EQ(l.text.rfind("Spawn refused: /", 0), 0u) << c.what << ": " << l.text;
      EXPECT_NE(l.text.find("; the game goes on without the copy."), std::string::npos) << l.text;
      ++refusals;
    }
    EXPECT_GE(refusals, 1) << c.what;
    // The spawners that copy every frame are refused again and again, so a line for each try would
    // soon pass this bound over 24 frames.
    EXPECT_LE(refusals, 3) << c.what << ": one line for each thing refused, not one per try";
  }
}

TEST(SpawnLimits, TheBudgetIsPerFrameAndAFreshSceneStartsAgain) {
  cd::EngineRunner engine;
  cd::GameObject* t = engine.CreateTemplate("T");
  engine.CreateObject("part", t);
  size_t made = 0;
  while (engine.Spawn(*t)) ++made;
  // A copy is two objects, the template's root and its part, and both count: 10000 allows 5000
  // copies. That is far below the scene limit, so it must be the frame budget that makes Spawn
  // return null and ends the loop.
  EXPECT_EQ(made, cd::SpawnLimits::kObjectsPerFrame / 2);
  // Running a frame is what renews the budget; without it the next Spawn would be refused too.
  engine.Frame(0.02);
  EXPECT_NE(engine.Spawn(*t), nullptr) << "the next frame may copy again";
}
