// The runner's first scene, read and made on a loading thread while the window opens: the same
// scene as one loaded all on the game's thread, and a broken file refused as clearly.
#include <fstream>
#include <sstream>

#include "tests/e2e_menu/PlayedGame.h"

namespace {

// Every object of the scene, where it is and what it carries, after its first frame.
void Describe(const cd::GameObject& o, std::ostringstream& out) {
  const cd::Vec3 p = o.Position();
  out << o.Path() << (o.ActiveInScene() ? " on" : " off") << " at " << p.x << "," << p.y << ","
      << p.z;
  for (const auto& c : o.Components()) out << " " << c->type().name;
  if (const auto* label = o.GetComponent<cd::Label>()) out << " \"" << label->text << "\"";
  out << "\n";
  for (const cd::GameObject* child : o.Children()) Describe(*child, out);
}

}  // namespace

struct PreparedStart : PlayedGame {
  std::string OpenedMenu(bool ahead) {
    Start();
    if (ahead) game->PrepareSceneAhead(kMenu);
    Open(kMenu);
    std::ostringstream out;
    for (const cd::GameObject* r : engine().Roots()) Describe(*r, out);
    Close();
    cd::GameState::ResetAll();
    return out.str();
  }
};

TEST_F(PreparedStart, TheMenuPreparedAheadIsTheMenuLoadedHere) {
  const std::string ahead = OpenedMenu(true);
  const std::string here = OpenedMenu(false);
  EXPECT_NE(here.find("/Canvas"), std::string::npos) << here;
  EXPECT_EQ(ahead, here);
}

TEST_F(PreparedStart, ABrokenFirstSceneIsRefusedWithItsMessageWhenItLoads) {
  const std::filesystem::path levels = DataDir();
  std::ofstream(levels / "build.json") << R"({"scenes": ["broken.json"]})";
  // A sound the synthesiser does not know (a line the loading thread writes), then an object
  // that names one that is not there (the refusal).
  std::ofstream(levels / "broken.json") << R"({
    "assets": {"Hum": {"type": "AudioClip", "synth": "hum"}},
    "objects": [{"name": "Menu", "components": [{"type": "internetCheck", "Panel": "/Gone"}]}]})";
  GameOptions o;
  o.levelsDir = levels.string();
  game = std::make_unique<Game>(o);
  ASSERT_TRUE(game->Ok()) << game->Error();
  game->PrepareSceneAhead(0);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "unknown synth \"hum\""), 0)
      << "the loading thread's lines wait for the load";

  EXPECT_FALSE(engine().LoadSceneNow(0));
  const std::string file = (levels / "broken.json").string();
  EXPECT_EQ(game->SceneFailure().rfind(file + ": /objects/0/components/0/", 0), 0u)
      << game->SceneFailure();
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Error, game->SceneFailure()));
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "unknown synth \"hum\""), 1);
  EXPECT_EQ(engine().ObjectCount(), 0u);

  // Once mended, the next load reads the file again.
  std::ofstream(levels / "broken.json") << R"({"objects": [{"name": "Menu"}]})";
  EXPECT_TRUE(engine().LoadSceneNow(0)) << game->SceneFailure();
  EXPECT_NE(engine().FindPath("/Menu"), nullptr);
}
