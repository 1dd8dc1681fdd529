#pragma once

namespace Kestrune {

// The program's single-instance objects, made and deleted in one fixed order
// by the program and by the tests that run the whole instrument. An object
// that already exists is kept.
void createSingleInstanceObjects();
// Joins the I/O thread first (it reads the other objects until then), then
// deletes every object and clears its instance pointer.
void destroySingleInstanceObjects();

} // namespace Kestrune
