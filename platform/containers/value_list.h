// ValueList: the list level between LinkedList and CountedList. It has the
// same operations as LinkedList; what it adds is its own end, which clears
// the list once more at its level before the base level does, so that a
// list ended through any level gives every node back.
//
// Threads: no lock; one thread at a time, like LinkedList.
#pragma once

#include "platform/containers/linked_list.h"

namespace lorvana {

class ValueList : public LinkedList {
public:
    ValueList() = default;
    ~ValueList() override { clear(); }
};

}  // namespace lorvana
