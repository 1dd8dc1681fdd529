#pragma once

namespace Kestrune {

// Makes the native SCPI command set the parser's language 0, its handlers
// reaching the remote manager and its views. Called once before the remote
// side starts.
void installNativeCommandSet();

} // namespace Kestrune
