// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    // Last made, first freed; each one takes itself off the list as it goes.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner) {
        auto& list = FOwner->FComponents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}
