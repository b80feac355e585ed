#pragma once
// Calling a script's button operation by its written form, as buttons and the runner's events do:
//
//   "/Canvas/Manager:CityManager.SceneLoad(3)"    object path, component kind, operation, argument
//   "CityManager.RestartScene"                    no path: the first live component of that kind
//   "/Menu:MenuManager.OpenUrl(https://...)"      a text argument is everything between the parens
//   "/Canvas/Shop:GameObject.SetActive(true)"     objects themselves: SetActive(true|false), Toggle
#include <string>
#include <string_view>

namespace cd {

class Engine;

struct OperationCall {
  std::string path;       // empty: the first live component of the kind
  std::string component;  // the component kind's registered name
  std::string operation;
  std::string argument;  // as written; empty when there are no parentheses
  bool hasArgument = false;
};

/// Parses the written form; false (with `error` saying what is wrong) when it is malformed.
bool ParseOperationCall(std::string_view text, OperationCall& out, std::string& error);

/// Finds the component and calls the operation. False, with an error line in the debug log, when
/// the object, component or operation does not exist or the argument does not fit.
bool CallOperation(Engine& engine, const OperationCall& call);
bool CallOperation(Engine& engine, std::string_view text);

}  // namespace cd
