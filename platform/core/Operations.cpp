/*
 * Turns a written operation such as a button's into a call on a live object or component. The text
 * is first split into path, component, operation and argument; then the target and the operation
 * are looked up, the argument is checked against what the operation takes, and only then is the
 * call made. Each failure on the way logs one error line and returns false.
 */
#include "platform/core/Operations.h"

#include <charconv>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cd {

bool ParseOperationCall(std::string_view text, OperationCall& out, std::string& error) {
  // Clearing first keeps values of an earlier parse out of a reused OperationCall. After a
  // failure, `out` may be partly filled.
  out = {};
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == '/') {
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
      error = "expected ':' between the object path and the component kind";
      return false;
    }
    out.path = std::string(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  const size_t paren = rest.find('(');
  std::string_view head = rest.substr(0, paren);
  if (paren != std::string_view::npos) {
    if (rest.back() != ')') {
      error = "expected ')' at the end of the argument";
      return false;
    }
    // The argument runs from the first '(' to the final ')', so it may contain parentheses itself.
    // For "CityManager.SceneLoad(3)" the size is 24 and paren is 21, which leaves 24 - 21 - 2 = 1
    // character, "3".
    out.argument = std::string(rest.substr(paren + 1, rest.size() - paren - 2));
    out.hasArgument = true;
  }
  // The search covers only the part before the parenthesis, so dots in the argument are ignored;
  // the last dot splits, and both sides must be non-empty.
  const size_t dot = head.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == head.size()) {
    error = "expected Component.Operation";
    return false;
  }
  out.component = std::string(head.substr(0, dot));
  out.operation = std::string(head.substr(dot + 1));
  return true;
}

namespace {
// Buttons can switch objects on and off directly, as level data often needs (open a panel, close
// the start screen): "/Canvas/Shop:GameObject.SetActive(true)".
bool CallObjectOperation(Engine& engine, const OperationCall& call, const std::string& where) {
  // An object call needs a path, since there is no component kind to search by.
  GameObject* o = call.path.empty() ? nullptr : engine.FindPath(call.path);
  if (!o) {
    Log::Error("Operation " + where + ": no object at that path.");
    return false;
  }
  if (call.operation == "SetActive" && (call.argument == "true" || call.argument == "false")) {
    o->SetActive(call.argument == "true");
    return true;
  }
  if (call.operation == "Toggle" && !call.hasArgument) {
    o->SetActive(!o->ActiveSelf());
    return true;
  }
  Log::Error("Operation " + where +
             ": objects offer SetActive(true), SetActive(false) and Toggle.");
  return false;
}
}  // namespace

bool CallOperation(Engine& engine, const OperationCall& call) {
  const std::string where =
      (call.path.empty() ? "" : call.path + ":") + call.component + "." + call.operation;
  if (call.component == "GameObject") return CallObjectOperation(engine, call, where);
  const ComponentType* type = ComponentRegistry::Find(call.component);
  if (!type) {
    Log::Error("Operation " + where + ": no component kind '" + call.component + "'.");
    return false;
  }
  const OpInfo* op = type->Op(call.operation);
  if (!op) {
    Log::Error("Operation " + where + ": " + call.component + " has no operation '" +
               call.operation + "'.");
    return false;
  }
  Component* target = nullptr;
  if (call.path.empty()) {
    std::vector<Component*> all;
    engine.FindComponents(all);
    for (Component* c : all)
      if (type->isA(c)) {
        target = c;
        break;
      }
  } else if (GameObject* o = engine.FindPath(call.path)) {
    for (const auto& c : o->Components())
      if (type->isA(c.get())) {
        target = c.get();
        break;
      }
  }
  // A path that leads to no object also ends here, as does an object without a component of this
  // kind.
  if (!target) {
    Log::Error("Operation " + where + ": no such component in the scene.");
    return false;
  }
  int number = 0;
  if (op->arg == OpArg::Int) {
    const char* b = call.argument.data();
    const char* e = b + call.argument.size();
    auto [p, ec] = std::from_chars(b, e, number);
    // The whole argument must be consumed: "3x", " 3", an empty text and a number too large for
    // int are all refused.
    if (!call.hasArgument || ec != std::errc() || p != e) {
      Log::Error("Operation " + where + ": expected a whole number argument, got '" +
                 call.argument + "'.");
      return false;
    }
  } else if (op->arg == OpArg::None && call.hasArgument && !call.argument.empty()) {
    Log::Error("Operation " + where + " takes no argument.");
    return false;
  }
  op->call(target, number, call.argument);
  return true;
}

bool CallOperation(Engine& engine, std::string_view text) {
  OperationCall call;
  std::string error;
  if (!ParseOperationCall(text, call, error)) {
    Log::Error("Operation '" + std::string(text) + "': " + error + ".");
    return false;
  }
  return CallOperation(engine, call);
}

}  // namespace cd
