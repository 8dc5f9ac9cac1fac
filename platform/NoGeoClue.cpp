// Built when the desktop location library is missing: there is no location service.
#include "platform/Sensors.h"

namespace platform {
std::unique_ptr<LocationService> makeGeoClueLocationService(RunLoop&) { return nullptr; }
}  // namespace platform
