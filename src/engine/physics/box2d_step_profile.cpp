// Box2D fills a step profile (b2World::GetProfile) that the game never reads, timing every island
// with the wall clock several times a step. These definitions stand in for the library's own timer:
// the program's symbols come before a shared library's, so a step reads no clock. Should the library
// ever bind its calls internally, its own timer runs again and nothing else changes.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }
