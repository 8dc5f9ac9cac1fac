#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// An alert: a title, a message and its actions (localized texts).
struct Alert {
  struct Action {
    std::string title;
    bool cancel = false;
    std::function<void()> handler;
  };
  std::string title;
  std::string message;
  std::vector<Action> actions;
};

// What the loading screen shows; the window draws it, headless runs print it.
struct LoadingScreen {
  std::string loadingLabel;  // "loading %f" with the visibility distance, later "click to start"
  std::string statusLabel;   // progress "%.0f", or "π" without measurable progress
  std::string memoryLabel;   // used/total gigabytes
  std::string hint;          // "hint %d"
  int randomHint = 0;
  bool valuesVisible = false;
  // Label and value pairs: the position line first, then the computed facts.
  std::vector<std::pair<std::string, std::string>> values;
  bool wheelVisible = true;
  bool statusVisible = true;
  bool clickToStartBlinking = false;
  bool hidden = false;
  bool memoryWarningVisible = false;
};

}  // namespace engine
