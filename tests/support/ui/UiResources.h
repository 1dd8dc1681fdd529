#pragma once

namespace Testing {

// Registers the instrument's images (the resources of the UI library) once.
void loadUiResources();

} // namespace Testing
