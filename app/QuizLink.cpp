#include "app/QuizLink.h"

#include <algorithm>
#include <limits>

#include "net/NotificationNames.h"
#include "platform/Notifications.h"
#include "terrain/Distance.h"

namespace app {

void connectQuizToPlaces(flight::QuizGame& game, places::NeighborSelection& selection, terrain::HeightMap& map,
                         float initAltitude) {
  game.neighbours = [&selection](bool rebuild) {
    if (rebuild) selection.findNeighborsArrays(true, true, true);
    flight::QuizNeighbours n;
    const auto length = static_cast<size_t>(std::max(selection.arrayLength, 0));
    n.distance.assign(selection.neighbor_distanceArray.begin(), selection.neighbor_distanceArray.begin() + length);
    n.name.assign(selection.neighbor_nameArray.begin(), selection.neighbor_nameArray.begin() + length);
    n.index.assign(selection.neighbor_indexArray.begin(), selection.neighbor_indexArray.begin() + length);
    return n;
  };
  game.placeDetail = [&selection](int index) -> std::optional<flight::QuizPlaceDetail> {
    selection.detail_index = -1;
    selection.getInfoTargetInIndex(index);
    if (selection.detail_index != index) return std::nullopt;
    return flight::QuizPlaceDetail{selection.detail_name, selection.detail_latitude, selection.detail_longitude,
                                   selection.detail_altitude, selection.detail_index};
  };
  game.worldPoint = [&map, initAltitude](const flight::QuizPlaceDetail& d) {
    // Where the scene has the place: on the curved earth, seen from the start position.
    const terrain::FramePoint p = map.scenePoint(d.latitude, d.longitude, d.altitude);
    return glm::vec3(p.x, p.y - initAltitude, p.z);
  };
}

flight::QuizNeighbours orbQuizNeighbours(places::NeighborSelection& selection) {
  selection.findNeighborsArrays(true, true, true);
  flight::QuizNeighbours n;
  const auto length = static_cast<size_t>(std::max(selection.arrayLength, 0));
  n.distance.assign(selection.neighbor_distanceArray.begin(), selection.neighbor_distanceArray.begin() + length);
  n.name.assign(selection.neighbor_nameArray.begin(), selection.neighbor_nameArray.begin() + length);
  n.index.assign(selection.neighbor_indexArray.begin(), selection.neighbor_indexArray.begin() + length);
  n.position.resize(length);
  // Only the rows an orb may mark need their record read.
  int count = 0;
  const auto candidates = flight::quizCandidates(n, count);
  for (size_t i = 0; i < length; ++i) {
    if (!candidates[i]) continue;
    selection.detail_index = -1;
    selection.getInfoTargetInIndex(n.index[i]);
    if (selection.detail_index == n.index[i])
      n.position[i] = {selection.detail_latitude, selection.detail_longitude};
    else  // an unreadable record carries no orb
      n.distance[i] = std::numeric_limits<float>::infinity();
  }
  return n;
}

QuizScoreLink::QuizScoreLink(flight::QuizGame& game, net::ServiceRequests& requests) : game_(game) {
  game.checkNetworkConnection = [&requests] { return requests.checkNetworkConnection(); };
  game.addGameScore = [this, &requests](const std::string& feedId, const std::string& location,
                                        const std::string& score) {
    ++sent_;
    requests.addGameScore(feedId, location, score);
  };
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, net::kNotificationGameScoreAddSuccess, [this](const platform::Notification& n) {
    ++answered_;
    auto it = n.userInfo.find("data");
    lastAnswer_ = it == n.userInfo.end() ? std::string() : it->second;
    game_.gameScoreAddSuccess(lastAnswer_);
  });
  center.addObserver(this, net::kNotificationGameScoreAddError, [this](const platform::Notification& n) {
    ++answered_;
    auto it = n.userInfo.find("error");
    lastError_ = it == n.userInfo.end() ? std::string() : it->second;
    game_.gameScoreAddError();
  });
}

QuizScoreLink::~QuizScoreLink() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  game_.checkNetworkConnection = nullptr;
  game_.addGameScore = nullptr;
}

}  // namespace app
