#include "app/Game.h"

#include "Scripts/CityManager.h"
#include "platform/ads/AdService.h"
#include "platform/app_platform/Display.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/level/Level.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/storage/DailyRuns.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlLayoutStore.h"
#include "platform/ui/OnScreenControls.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/DriverInput.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// The cars and the walking character read the player's controls through this; the walking names
// of the character package map onto the input's move axes.
struct InputDriver : cd::DriverInput {
  explicit InputDriver(cd::Input& in) : input(in) {}
  float Axis(std::string_view name) const override {
    if (name == "MoveX") return input.Axis("Horizontal");
    if (name == "MoveY") return input.Axis("Vertical");
    return input.Axis(name);
  }
  cd::Input& input;
};

}  // namespace

Game::Game(const GameOptions& o)
    : vsync_(o.vsync), gles_(o.gles), serialStart_(o.serialStart), dataDir_(o.dataDir) {
  engine.random.Seed(o.seed);
  mode_.headless = o.headless;
  engine.Provide(&mode_);
  store_ = o.dataDir.empty() ? cd::StoredSettings::InMemory() : cd::StoredSettings::Open(o.dataDir);
  engine.Provide(store_.get());
  engine.AddSubsystem(store_.get());
  dailyRuns_ = std::make_unique<cd::DailyRuns>(*store_);
  engine.Provide(dailyRuns_.get());
  controlLayouts_ = std::make_unique<cd::ControlLayoutStore>(*store_);
  engine.Provide(controlLayouts_.get());
  physics_ = std::make_unique<cd::PhysicsWorld>();
  physics_->Install(engine);
  input_ = std::make_unique<cd::Input>(engine);
  driver_ = std::make_unique<InputDriver>(*input_);
  engine.Provide<cd::DriverInput>(driver_.get());
  navigation_ = std::make_unique<cd::Navigation>(engine);
  audio_ = cd::Audio::Create(o.headless);
  if (serialStart_) audio_->IsSilent();  // waits for the device to open
  audio_->Attach(engine);
  ui_ = std::make_unique<cd::UiSystem>(engine);
  static cd::ControlTypeSource controlType{[] { return int(cd::VehicleController::controlType); }};
  engine.Provide(&controlType);

  if (!cd::LoadBuildList(o.levelsDir, build_, error_)) {
    ok_ = false;
    return;
  }
  engine.SetSceneBuilder(
      [this, fromBuild = cd::MakeSceneBuilder(build_, &sceneFailure_)](cd::Engine& e, int index) {
        if (ahead_ && ahead_->index == index) return BuildAhead(e);
        if (index != overrideIndex_) return fromBuild(e, index);
        if (cd::LoadSceneFile(e, overrideFile_, sceneFailure_)) return true;
        cd::Log::Error(sceneFailure_);
        return false;
      });
}

std::string Game::ScenePath(int index) const {
  return index == overrideIndex_ ? overrideFile_ : build_.PathOf(index);
}

void Game::PrepareSceneAhead(int index) {
  const std::string path = ScenePath(index);
  if (path.empty()) return;  // not in the build: the load says so as usual
  ahead_.reset();
  auto ahead = std::make_unique<Ahead>();
  ahead->index = index;
  std::vector<cd::LogLine>* lines = &ahead->lines;
  ahead->scene = std::async(std::launch::async, [path, lines] {
    cd::Log::HoldOnThisThread(lines);
    cd::PreparedScene scene = cd::PrepareSceneFile(path);
    cd::Log::HoldOnThisThread(nullptr);
    return scene;
  });
  ahead_ = std::move(ahead);
  if (serialStart_) ahead_->scene.wait();
}

// The prepared scene is used once; its lines reach the log now, as they would have if it had
// been loaded here.
bool Game::BuildAhead(cd::Engine& e) {
  const std::unique_ptr<Ahead> ahead = std::move(ahead_);
  cd::PreparedScene scene = ahead->scene.get();
  cd::Log::WriteHeld(ahead->lines);
  if (cd::BuildScene(e, scene, sceneFailure_)) return true;
  cd::Log::Error(sceneFailure_);
  return false;
}

bool Game::OpenDisplay(bool hidden, int width, int height) {
  cd::DisplayOptions d;
  d.hidden = hidden;
  d.width = width;
  d.height = height;
  d.vsync = !hidden && vsync_;
  d.gles = gles_ || d.gles;  // a phone's build asks for ES whatever the runner says
  cd::RendererOptions r;
  // The player's choice in the stored settings: 0 (never set) lets the driver decide.
  const int aa = store_->GetInt("Antialiasing");
  if (aa >= 0 && aa <= int(cd::Antialiasing::SmoothEdges)) r.antialiasing = cd::Antialiasing(aa);
  // Every choice but none draws the scene into a framebuffer of the renderer's.
  d.depth = r.antialiasing == cd::Antialiasing::None;
  if (!dataDir_.empty()) ui_->glyphCacheFile = dataDir_ + "/glyph-cache.bin";
  if (!serialStart_) ui_->ReadFontsAhead();  // while the window opens
  display_ = cd::Display::Open(d);
  if (!display_) return false;
  if (!dataDir_.empty()) r.programCacheDir = dataDir_ + "/shader-cache";
  renderer_ = std::make_unique<cd::Renderer>(engine, *display_, r);
  renderer_->AddOverlay([this](int w, int h) { ui_->Draw(w, h); });
  renderer_->SetUpDuringNextFrame([this] { ui_->SetUpGraphics(); });
  display_->onBackground = [this](bool background) {
    if (background)
      EnterBackground();
    else
      LeaveBackground();
  };
  display_->AddEventListener([this](const SDL_Event& e) { FeedEvent(e); });
  return true;
}

namespace {
/// The level's pause button where a player could tap it now, else nullptr (the menu, the
/// startup scene, a crash panel that took the buttons away).
cd::Button* PauseButtonOnScreen(cd::Engine& engine) {
  std::vector<cd::Button*> buttons;
  engine.FindComponents(buttons);
  for (cd::Button* b : buttons) {
    const cd::GameObject& o = b->gameObject();
    if (o.name == "PauseButton" && b->interactable && o.ActiveInScene()) return b;
  }
  return nullptr;
}
}  // namespace

void Game::EnterBackground() {
  // Behind an advert the game already stands still, and the advert is what the player comes
  // back to; a pause underneath it would be undone when the advert closes.
  const cd::AdService* ads = cd::AdService::Instance();
  const bool advertUp = ads && ads->HoldsGame();
  if (!advertUp && engine.FindComponent<CityManager>()) {
    if (cd::Button* pause = PauseButtonOnScreen(engine)) pause->Click();
  }
  soundHeldForBackground_ = !audio_->IsPaused();
  audio_->SetPaused(true);
  store_->FlushNow();
}

void Game::LeaveBackground() {
  // The pause button holds the sound itself; only a hold of our own is let go.
  if (soundHeldForBackground_) audio_->SetPaused(false);
  soundHeldForBackground_ = false;
}

void Game::Frame(double realStep) {
  HoldForAdverts();
  engine.Frame(realStep);
}

// While a house advert is up the game stands still, as behind a phone's advert screen: game
// time stops, real time (the advert's countdown, its loading) goes on. A time scale that a script
// asks for meanwhile is the one the game gets back when the advert closes.
void Game::HoldForAdverts() {
  const cd::AdService* ads = cd::AdService::Instance();
  const bool hold = ads && ads->HoldsGame();
  if (hold) {
    if (!holdingForAdvert_ || engine.time.timeScale != 0) wantedTimeScale_ = engine.time.timeScale;
    engine.time.timeScale = 0;
  } else if (holdingForAdvert_) {
    engine.time.timeScale = wantedTimeScale_;
  }
  holdingForAdvert_ = hold;
}

void Game::FeedEvent(const SDL_Event& e) {
  ui_->HandleEvent(e);
  input_->HandleEvent(e);
}

Game::~Game() {
  ahead_.reset();  // a scene still being prepared is waited for
  // The display outlives the services below: no trip to the background may reach them now.
  if (display_) display_->onBackground = nullptr;
  // Objects first, while the services they use still exist; then the services, each leaving the
  // engine it joined.
  engine.Shutdown();
  engine.DestroyAll();
  if (ui_) ui_->ShutdownGraphics();
  renderer_.reset();
  audio_->Detach();
  audio_.reset();
  navigation_.reset();
  ui_.reset();
  display_.reset();
  engine.Provide<cd::DriverInput>(nullptr);
  driver_.reset();
  input_.reset();
  engine.RemoveSubsystem(physics_.get());
  engine.Provide<cd::PhysicsWorld>(nullptr);
  physics_.reset();
  engine.Provide<cd::DailyRuns>(nullptr);
  dailyRuns_.reset();
  engine.Provide<cd::ControlLayoutStore>(nullptr);
  controlLayouts_.reset();
  engine.RemoveSubsystem(store_.get());
  engine.Provide<cd::StoredSettings>(nullptr);
  engine.Provide<cd::RunMode>(nullptr);
  engine.Provide<cd::ControlTypeSource>(nullptr);
}
