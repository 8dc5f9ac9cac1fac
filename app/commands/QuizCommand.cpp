// `panorama --quiz --lat --lon --answers LIST [--json] [--service URL]`: the "where is" quiz
// without a window. Loads the places of a kind around the position, plays one game on a manual
// clock with the given answers, sends the final score to the web service and prints the score,
// each question's place and result, and the service's reply.
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/PlacesAround.h"
#include "app/QuizLink.h"
#include "flight/QuizGame.h"
#include "net/Downloader.h"
#include "net/ServiceRequests.h"
#include "net/ServiceSettings.h"
#include "places/LoadingFacts.h"
#include "places/PlaceKinds.h"
#include "platform/Localization.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"

namespace {

bool g_quiz = false;
std::string g_answers;
std::string g_service;

constexpr double kServiceWait = 40;  // seconds; the transfer itself times out after 30
// The miniature for the markers' positions: 1 : 30 000 (the quiz radius within half a metre),
// one metre in front of the viewer and half a metre below the eye.
constexpr float kMiniatureScale = 1.0f / 30000.0f;

// One answer of --answers: the marker tapped (1 … 5) after `wait` seconds, or none (timeout).
struct GivenAnswer {
  std::optional<int> marker;
  double wait = 0;
};

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// "1,2@6,timeout,-,5": five answers; sets `error` when the list does not parse.
std::vector<GivenAnswer> parseAnswers(const std::string& text, std::string& error) {
  std::vector<GivenAnswer> answers;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = trim(text.substr(start, comma - start));
    start = comma + 1;
    GivenAnswer a;
    if (item == "timeout" || item == "-") {
      answers.push_back(a);
      continue;
    }
    const size_t at = item.find('@');
    const std::string marker = item.substr(0, at);
    if (marker.size() != 1 || marker[0] < '1' || marker[0] > '5') {
      error = "'" + item + "' is not a marker number 1 to 5, \"timeout\" or \"-\"";
      return {};
    }
    a.marker = marker[0] - '0';
    if (at != std::string::npos) {
      const std::string seconds = item.substr(at + 1);
      char* end = nullptr;
      a.wait = std::strtod(seconds.c_str(), &end);
      if (seconds.empty() || *end != '\0' || !(a.wait >= 0) || a.wait >= flight::kQuizAnswerSeconds) {
        error = "'" + item + "': the seconds after '@' must lie from 0 to below " +
                std::to_string(flight::kQuizAnswerSeconds);
        return {};
      }
    }
    answers.push_back(a);
  }
  if (answers.size() != static_cast<size_t>(flight::kQuizQuestions)) {
    error = "--answers needs " + std::to_string(flight::kQuizQuestions) + " answers separated by commas, got " +
            std::to_string(answers.size());
    return {};
  }
  return answers;
}

// The service's base address: http:// or https://, ending with "/".
std::optional<std::string> serviceAddress(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return std::nullopt;
  if (url.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
  const size_t hostStart = url.find("//") + 2;
  if (hostStart >= url.size() || url[hostStart] == '/') return std::nullopt;
  return url.back() == '/' ? url : url + "/";
}

struct QuestionResult {
  std::string place;
  int index = -1;
  int rightMarker = 0;
  std::optional<int> marker;
  std::string result;  // "right", "wrong", "timeout"
  int secondsLeft = 0;
  int points = 0;
};

// What --answers, --service and --kind ask for.
struct QuizRequest {
  std::vector<GivenAnswer> answers;
  std::optional<std::string> service;
  std::string kindName;
  int kind = 0;
};

// Reads and checks --answers, --service and --kind; a status when one is wrong (the reason on stderr).
std::optional<int> readQuizRequest(const app::CommonOptions& options, QuizRequest& request) {
  if (g_answers.empty()) {
    std::fprintf(stderr, "error: --quiz needs --answers, e.g. --answers 1,3@5,timeout,-,2\n");
    return app::kExitUsage;
  }
  std::string error;
  request.answers = parseAnswers(g_answers, error);
  if (request.answers.empty()) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return app::kExitUsage;
  }
  if (!g_service.empty()) {
    request.service = serviceAddress(g_service);
    if (!request.service) {
      std::fprintf(stderr, "error: --service must be an http:// or https:// address, got '%s'\n", g_service.c_str());
      return app::kExitUsage;
    }
  }
  request.kindName = options.kind.empty() ? "peak" : options.kind;
  request.kind = places::placeKindFromName(request.kindName.c_str());
  if (request.kind < 0 || request.kind == places::kDynamic || places::isSkyKind(request.kind)) {
    std::fprintf(stderr,
                 "error: the quiz cannot ask for places of kind '%s' (peak, city, city-all, pass, glacier, lake, "
                 "building, user)\n",
                 request.kindName.c_str());
    return app::kExitUsage;
  }
  return std::nullopt;
}

// The location sent with the score: the nearest city, as the loading screen gives it.
std::string nearestCityLocation(app::PlacesAround& around) {
  const places::LoadingFacts facts = places::computeLoadingFacts(around.selection, around.context);
  std::string location;
  if (facts.nearestCity)
    location = platform::format(platform::tr("near city").c_str(), facts.nearestCity->first / 1000.0,
                                facts.nearestCity->second.c_str());
  return location;
}

// Plays the built game with the given answers on the manual clock, question by question.
std::vector<QuestionResult> playAnswers(flight::QuizGame& game, platform::RunLoop& clock,
                                        const std::vector<GivenAnswer>& answers) {
  clock.runFor(1.0);  // AR placement and the first question
  std::vector<QuestionResult> results;
  for (size_t q = 0; q < answers.size() && game.questionOpen(); ++q) {
    QuestionResult r;
    r.place = game.questionNames[q];
    r.index = game.gameSelectedIndex;
    r.rightMarker = static_cast<int>(q) + 1;
    r.marker = answers[q].marker;
    const int before = game.gameScore;
    if (answers[q].marker) {
      clock.runFor(answers[q].wait);
      r.secondsLeft = game.gameTime;
      game.markerTapped(*answers[q].marker - 1);
      r.result = *answers[q].marker == r.rightMarker ? "right" : "wrong";
    } else {
      clock.runFor(flight::kQuizAnswerSeconds);
      r.result = "timeout";
    }
    clock.runFor(2.0);  // the answer's animation
    r.points = game.gameScore - before;
    results.push_back(r);
    if (q + 1 < answers.size()) game.continueButtonPressed();
  }
  return results;
}

// Runs the main loop until the service answers the score sent, kServiceWait at most; true when
// a score was sent and no answer came.
bool waitForService(const app::QuizScoreLink& link) {
  auto& main = platform::RunLoop::main();
  for (double waited = 0; link.sent() > 0 && link.answered() == 0 && waited < kServiceWait; waited += 0.05)
    main.runFor(0.05);
  return link.sent() > 0 && link.answered() == 0;
}

// The service's side of the JSON: whether the score was sent, its answer, the score line, the
// alerts and the client's error.
nlohmann::ordered_json serviceJson(const flight::QuizGame& game, const app::QuizScoreLink& link,
                                   const std::vector<std::string>& alerts) {
  nlohmann::ordered_json reply;
  reply["sent"] = link.sent() > 0;
  reply["answer"] = link.answered() > 0 && !link.lastAnswer().empty() ? nlohmann::ordered_json(link.lastAnswer())
                                                                      : nlohmann::ordered_json(nullptr);
  reply["text"] = game.bar.gameLabel;
  reply["alerts"] = alerts;
  reply["error"] =
      link.lastError().empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(link.lastError());
  return reply;
}

void printQuizJson(const flight::QuizGame& game, const app::QuizScoreLink& link, const std::string& kindName,
                   const std::string& location, const std::vector<QuestionResult>& results,
                   const std::vector<std::string>& alerts) {
  nlohmann::ordered_json out;
  out["kind"] = kindName;
  out["candidates"] = game.gameTotalRun;
  out["feed_id"] = game.gameFeedId;
  out["location"] = location;
  out["questions"] = nlohmann::ordered_json::array();
  for (size_t q = 0; q < results.size(); ++q) {
    const auto& r = results[q];
    nlohmann::ordered_json j;
    j["place"] = r.place;
    j["index"] = r.index;
    j["right_marker"] = r.rightMarker;
    j["marker"] = r.marker ? nlohmann::ordered_json(*r.marker) : nlohmann::ordered_json(nullptr);
    j["result"] = r.result;
    j["seconds_left"] = r.secondsLeft;
    j["points"] = r.points;
    j["marker_ar"] = {std::round(game.target_ar_x[q] * 1e4) / 1e4, std::round(game.target_ar_y[q] * 1e4) / 1e4,
                      std::round(game.target_ar_z[q] * 1e4) / 1e4};
    out["questions"].push_back(j);
  }
  out["score"] = game.gameScore;
  out["service"] = serviceJson(game, link, alerts);
  std::printf("%s\n", out.dump(2).c_str());
}

void printQuizText(const flight::QuizGame& game, const std::string& kindName, const app::TerrainAround& terrain,
                   const std::vector<QuestionResult>& results, const std::vector<std::string>& alerts) {
  std::printf("quiz of %d %s places around %.5f, %.5f\n", game.gameTotalRun, kindName.c_str(), terrain.latitude,
              terrain.longitude);
  for (size_t q = 0; q < results.size(); ++q) {
    const auto& r = results[q];
    std::printf("%zu. %s (marker %d): ", q + 1, r.place.c_str(), r.rightMarker);
    if (r.result == "timeout")
      std::printf("no answer, %+d\n", r.points);
    else
      std::printf("marker %d with %d s left, %s, %+d\n", *r.marker, r.secondsLeft, r.result.c_str(), r.points);
  }
  std::printf("score: %d\n", game.gameScore);
  std::printf("service: %s\n", game.bar.gameLabel.c_str());
  for (const auto& a : alerts) std::printf("alert: %s\n", a.c_str());
}

int runQuiz(const app::CommonOptions& options) {
  QuizRequest request;
  if (auto status = readQuizRequest(options, request)) return *status;

  app::TerrainAround terrain;
  if (auto status = app::loadTerrainAround(options, options.json, terrain)) return *status;
  app::PlacesAround around(terrain);
  places::NeighborSelection& selection = around.selection;
  const std::string location = nearestCityLocation(around);
  selection.changeTargetMode(request.kind, around.context);
  selection.findNeighborsArrays(true, true, true);
  if (around.fileError) return app::kExitFailure;

  // Place the answers on a manual clock; the transfer to the service runs on the main loop.
  platform::RunLoop clock;
  clock.setManualClock(true);
  const flight::FixedMiniature table(
      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.5f, -1.0f)), glm::vec3(kMiniatureScale)));
  flight::QuizGame game(clock, table);
  app::connectQuizToPlaces(game, selection, *terrain.map, terrain.map->myAltitude());
  game.nearestCity = location;
  std::vector<std::string> alerts;
  game.showAlert = [&](const std::string& title, const std::string& message, std::function<void()>) {
    alerts.push_back(title + ": " + message);
  };
  auto& requests = net::ServiceRequests::shared();
  if (request.service) {
    settings::Manager::sharedInstance().settingDictionary[net::kServiceHostKey] = *request.service;
    requests.setReachabilityProbe([] { return std::optional<bool>(true); });  // the service named is used
  }
  app::QuizScoreLink link(game, requests);

  if (!game.buildGame()) {
    std::fprintf(stderr, "error: %s (%d places of kind %s with a unique name within 15 km, 5 needed)\n",
                 platform::tr("game not possible").c_str(), game.gameTotalRun, request.kindName.c_str());
    return app::kExitFailure;
  }
  const std::vector<QuestionResult> results = playAnswers(game, clock, request.answers);
  const bool timedOut = waitForService(link);

  if (options.json)
    printQuizJson(game, link, request.kindName, location, results, alerts);
  else
    printQuizText(game, request.kindName, terrain, results, alerts);
  if (timedOut) std::fprintf(stderr, "warning: no answer from the service within %.0f s\n", kServiceWait);
  // An answer the client refused is a broken or hostile service, not a missing network.
  if (!link.lastError().empty()) {
    std::fprintf(stderr, "error: %s\n", link.lastError().c_str());
    return app::kExitFailure;
  }
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "quiz",
    [](CLI::App& cli) {
      auto* flag = cli.add_flag("--quiz", g_quiz,
                                "Play the \"where is\" quiz without a window: five places of --kind (default peak) "
                                "around --lat/--lon, answered with --answers on a manual clock; prints the score, "
                                "each question's place and result, and the web service's reply");
      cli.add_option("--answers", g_answers,
                     "With --quiz: five comma-separated answers, one per question: a marker number 1 to 5 "
                     "(tapped at once, or N@S after S seconds, S below 15), or \"timeout\" or \"-\" for no answer; "
                     "question Q's place is marker Q");
      cli.add_option("--service", g_service,
                     "With --quiz: the web service's address (http:// or https://) that receives the score; "
                     "default: the configured service, when the network is reachable");
      return flag;
    },
    runQuiz, 14}};

}  // namespace
