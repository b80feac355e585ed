#include "Scripts/AI Character control/AIRandomCustomize.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

CD_REGISTER(AIRandomCustomize);

namespace {

// Shows one entry of `models`, drawn uniformly, and hides the others.
void ShowOne(cd::Random& random, const std::vector<cd::Ref<cd::GameObject>>& models) {
  const int pick = random.Range(0, int(models.size()));
  for (size_t i = 0; i < models.size(); ++i)
    if (models[i]) models[i]->SetActive(int(i) == pick);
}

// Paints every renderer of `surfaces` with one colour drawn uniformly from the first five of
// `colours`. A list with fewer (or with empty entries) is a level-data mistake: the draw stays
// among the entries that exist, with one error line, and no usable entry at all leaves the
// surfaces as they are.
void Paint(cd::Random& random, const std::vector<cd::Ref<cd::MeshRenderer>>& surfaces,
           const std::vector<std::shared_ptr<cd::Material>>& colours, const char* listName,
           const cd::GameObject& owner) {
  const size_t n = std::min(colours.size(), AIRandomCustomize::kColours);
  size_t usable = 0;
  for (size_t i = 0; i < n; ++i) usable += colours[i] ? 1 : 0;
  if (usable < AIRandomCustomize::kColours) {
    cd::Log::Error("AIRandomCustomize on " + owner.Path() + ": " + listName + " holds " +
                   std::to_string(usable) + " of its 5 colours.");
  }
  std::vector<std::shared_ptr<cd::Material>> choice;
  for (size_t i = 0; i < n; ++i)
    if (colours[i]) choice.push_back(colours[i]);
  if (choice.empty()) return;
  const std::shared_ptr<cd::Material>& m = choice[size_t(random.Range(0, int(choice.size())))];
  for (const auto& s : surfaces) {
    cd::MeshRenderer* r = s.get();
    if (!r) continue;
    r->visible = true;
    r->material = m;
    for (auto& part : r->materials) part = m;
  }
}

}  // namespace

void AIRandomCustomize::Declare(cd::Fields<AIRandomCustomize>& f) {
  f.Add("ShirtType", &AIRandomCustomize::ShirtType)
      .Add("PantType", &AIRandomCustomize::PantType)
      .Add("HeadWear", &AIRandomCustomize::HeadWear)
      .Add("ShirtObj", &AIRandomCustomize::ShirtObj)
      .Add("ShirtColor", &AIRandomCustomize::ShirtColor)
      .Add("PantObj", &AIRandomCustomize::PantObj)
      .Add("PantColor", &AIRandomCustomize::PantColor);
}

void AIRandomCustomize::OnActivate() {
  cd::Random& random = engine().random;
  ShowOne(random, ShirtType);
  ShowOne(random, HeadWear);
  ShowOne(random, PantType);
  Paint(random, PantObj, PantColor, "PantColor", gameObject());
  Paint(random, ShirtObj, ShirtColor, "ShirtColor", gameObject());
}
