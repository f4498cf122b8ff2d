// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The component base of page layouts, reports and the printing pack: a name, a class name for
// messages, and an owner that frees what it owns. A component made with an owner must be made with
// new; one without an owner belongs to whoever made it.

#include <string>
#include <vector>

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The class name as messages show it ("TPRPage").
    virtual const char* ClassName() const { return "TComponent"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& value) { FName = value; }

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Component(int index) const { return FComponents.at(index); }

private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::string FName;
};
