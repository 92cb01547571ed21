// The play log: progress lines of a game in play, printed only while VRN_PLAY_LOG is set.
#pragma once

namespace vrn::logs {

bool playLogEnabled();

} // namespace vrn::logs
