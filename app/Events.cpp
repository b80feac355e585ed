/*
 * Reads a JSON list of timed events and checks each entry before it is stored. An entry first gets
 * its moment, a frame or a time, then its kind from the key it carries, then the values that kind
 * needs. The first fault ends the load with a message naming the file and the entry's index from
 * 0, so the third entry is reported as "/2".
 */
#include "app/Events.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/level/Level.h"

bool LoadEvents(const std::string& path, std::vector<TimedEvent>& out, std::string& error) {
  using json = nlohmann::json;
  std::string contents;
  if (!cd::ReadTextFile(path, contents, error)) return false;
  json j;
  // parse_error derives from json::exception, so it must be caught first to report the byte. The
  // second handler takes the library's other errors, such as a number too large for a double.
  try {
    j = json::parse(contents);
  } catch (const json::parse_error& e) {
    error = path + ": not valid JSON (at byte " + std::to_string(e.byte) + ")";
    return false;
  } catch (const json::exception& e) {
    error = path + ": not valid JSON: " + e.what();
    return false;
  }
  if (!j.is_array()) {
    error = path + ": expected a list of events";
    return false;
  }
  // Cleared only once the file has proved to be a list: an earlier failure leaves the caller's
  // events alone, while a faulty entry leaves the ones read before it.
  out.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const json& e = j[i];
    const std::string where = path + ": /" + std::to_string(i) + ": ";
    if (!e.is_object()) {
      error = where + "expected an object";
      return false;
    }
    TimedEvent t;
    // A valid "frame" wins when both are given; a negative or fractional one falls through to
    // "time".
    if (e.contains("frame") && e["frame"].is_number_integer() && e["frame"].get<long long>() >= 0) {
      t.frame = e["frame"].get<long long>();
    } else if (e.contains("time") && e["time"].is_number() && e["time"].get<double>() >= 0) {
      t.time = e["time"].get<double>();
    } else {
      error = where + "expected \"frame\" (a frame number) or \"time\" (seconds)";
      return false;
    }
    // Call this only for a key known to be present, since indexing a const JSON object with a
    // missing key is undefined. A value that is not a string becomes empty text, which the later
    // checks reject.
    auto text = [&](const char* key) {
      return e[key].is_string() ? e[key].get<std::string>() : std::string();
    };
    // The keys are tried in this order and the first one found decides the kind, so an entry with
    // both "call" and "press" is a call.
    if (e.contains("call")) {
      t.kind = TimedEvent::Kind::Call;
      t.text = text("call");
    } else if (e.contains("press")) {
      t.kind = TimedEvent::Kind::Press;
      const json& p = e["press"];
      if (p.is_array()) {
        // The size is tested before the elements are read. The limit of 1e6 also keeps the
        // whole-number conversion below in range.
        if (p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
            !(std::fabs(p[0].get<double>()) < 1e6 && std::fabs(p[1].get<double>()) < 1e6)) {
          error = where + "expected \"press\": a button path or a screen point [x, y] in pixels";
          return false;
        }
        t.atPoint = true;
        t.point[0] = p[0].get<float>();
        t.point[1] = p[1].get<float>();
        // Gives a press at a point a readable text, cut to whole pixels: 120.7 and 45.2 become
        // "[120, 45]". It also satisfies the check for empty text at the end.
        t.text =
            "[" + std::to_string(int(t.point[0])) + ", " + std::to_string(int(t.point[1])) + "]";
      } else {
        t.text = text("press");
      }
      if (e.contains("hold")) {
        const json& h = e["hold"];
        if (!h.is_number() || !(h.get<double>() >= 0 && h.get<double>() <= 86400)) {
          error = where + "expected \"hold\": seconds to hold the press (0 to 86400)";
          return false;
        }
        t.hold = h.get<double>();
      }
      if (e.contains("to")) {
        const json& to = e["to"];
        // Needs the hold read just above: a move takes time, so a missing hold or one of 0 is
        // refused, as is a press given by button path.
        if (!t.atPoint || t.hold <= 0 || !to.is_array() || to.size() != 2 || !to[0].is_number() ||
            !to[1].is_number() ||
            !(std::fabs(to[0].get<double>()) < 1e6 && std::fabs(to[1].get<double>()) < 1e6)) {
          error = where +
                  "expected \"to\": a screen point [x, y] for a press at a point with a "
                  "\"hold\"";
          return false;
        }
        t.moves = true;
        t.to[0] = to[0].get<float>();
        t.to[1] = to[1].get<float>();
      }
    } else if (e.contains("axis")) {
      t.kind = TimedEvent::Kind::Axis;
      t.text = text("axis");
      if (!e.contains("value") || !e["value"].is_number() ||
          !(std::fabs(e["value"].get<double>()) <= 1e6)) {
        error = where + "expected \"value\": a number for the axis";
        return false;
      }
      t.value = e["value"].get<float>();
    } else if (e.contains("network")) {
      t.kind = TimedEvent::Kind::Network;
      const std::string v = text("network");
      if (v != "on" && v != "off") {
        error = where + "expected \"network\": \"on\" or \"off\"";
        return false;
      }
      t.on = v == "on";
      t.text = v;
    } else if (e.contains("key")) {
      t.kind = TimedEvent::Kind::Key;
      t.text = text("key");
      // SDL's own key names, as its key events carry them: "Escape", "P", "Return", "Space".
      const SDL_Scancode code = t.text.empty() ? SDL_SCANCODE_UNKNOWN
                                               : SDL_GetScancodeFromName(t.text.c_str());
      if (code == SDL_SCANCODE_UNKNOWN) {
        error = where + "expected \"key\": an SDL key name such as \"Escape\" or \"P\", not \"" +
                t.text + "\"";
        return false;
      }
      t.scancode = int(code);
    } else {
      error = where + "expected one of \"call\", \"press\", \"axis\", \"network\", \"key\"";
      return false;
    }
    // Catches an empty or non-string "call", "press" or "axis"; a bad key name has already failed
    // with its own message.
    if (t.kind != TimedEvent::Kind::Network && t.text.empty()) {
      error = where + "expected a non-empty text";
      return false;
    }
    out.push_back(std::move(t));
  }
  return true;
}
