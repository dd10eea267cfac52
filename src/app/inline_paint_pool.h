#pragma once
// Painting stays on the thread that paints.
//
// Qt 6.4's raster engine hands every batch of more than 96 spans to the
// global thread pool and waits for it; a semi-transparent line a few hundred
// pixels long is such a batch, one span per pixel. The tool bar, the scroll
// bars and the group boxes draw such lines, so the first frame of the main
// window woke the pool some thirty times and started its threads for work
// worth microseconds: about 0.8 ms a line, ten milliseconds of the start-up,
// more on a busy host. (Later Qt versions share out only fills of more than
// 2^17 pixels.)
//
// This program runs no work of its own on thread pools, and Qt's widgets
// wait for what they hand over. So work handed to a pool from the GUI
// thread is run there, in place: the same work, without the threads. Work
// started from any other thread goes to Qt's pool as before.
namespace inline_paint_pool {

// From now on, work handed to a pool from the GUI thread runs in place (a
// call also keeps the in-place runner in the program: nothing else names it).
// False when Qt's own pool start is not found behind ours; then nothing
// changes.
bool enable();

}  // namespace inline_paint_pool
