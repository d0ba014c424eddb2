// The events the module sends unasked while it speaks, each written after
// all the audio that waits, under the output mutex, then a flush.
//
//   index mark reached   "700-NAME\n700 INDEX MARK\n"  (nothing without a name)
//   speech began         "701 BEGIN\n"
//   speech ended         "702 END\n"
//   speech stopped       "703 STOP\n"
//   speech paused        "704 PAUSE\n"
//   icon                 "706-NAME\n706 ICON\n"        (nothing without a name)
//
// A name comes from outside text (a mark's name, a sound icon's): each
// control character in it goes out as a space (a carriage return with its
// line feed as one), so the event stays the two lines it is. Marks and
// icons are not written once the output is stopped.
//
// Threads: main thread; each takes the output mutex.
#pragma once

namespace lorvana {

void event_index_mark(const char* name);
void event_begin();
void event_end();
void event_stop();
void event_pause();
void event_icon(const char* name);

}  // namespace lorvana
