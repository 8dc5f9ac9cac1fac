#pragma once
#include <memory>

#include "flight/FlightGame.h"
#include "flight/QuizGame.h"
#include "net/ServiceRequests.h"
#include "places/NeighborSelection.h"
#include "terrain/HeightMap.h"

namespace app {

// The quiz's view of the panorama's places: the selection's neighbour arrays (rebuilt sorted and
// with visibility when asked), its place details, and the height field's world frame (metres
// east and north of the observer, heights above `initAltitude`).
void connectQuizToPlaces(flight::QuizGame& game, places::NeighborSelection& selection, terrain::HeightMap& map,
                         float initAltitude);

// The flight game's orb quiz over the panorama's places: the neighbour arrays of the place kind
// rebuilt (sorted, with visibility), with the position of every row that may carry an orb.
flight::QuizNeighbours orbQuizNeighbours(places::NeighborSelection& selection);

// Connects a quiz to the web service: the reachability test and the score request of the request
// object, and the service's answer (the two score notifications) back to the quiz. The
// notifications arrive on the main run loop.
class QuizScoreLink {
 public:
  explicit QuizScoreLink(flight::QuizGame& game, net::ServiceRequests& requests = net::ServiceRequests::shared());
  ~QuizScoreLink();
  QuizScoreLink(const QuizScoreLink&) = delete;
  QuizScoreLink& operator=(const QuizScoreLink&) = delete;

  // Requests sent, and answers (success or failure) received, since the link was made.
  int sent() const { return sent_; }
  int answered() const { return answered_; }
  // The body of the last successful answer.
  const std::string& lastAnswer() const { return lastAnswer_; }
  // Why the last answer was refused by the client (too long), "" when none was.
  const std::string& lastError() const { return lastError_; }

 private:
  flight::QuizGame& game_;
  int sent_ = 0, answered_ = 0;
  std::string lastAnswer_;
  std::string lastError_;
};

}  // namespace app
