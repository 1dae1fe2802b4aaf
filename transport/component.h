#pragma once

#include <string>

// Base of the transport's components: a name, an owner and a loading state. The owner is only
// recorded; whoever creates a component destroys it.
//
// An owner applying stored settings calls BeginLoading right after construction, sets the
// properties, then EndLoading; a component defers what its settings would start until then.
class TIdComponent {
  public:
    explicit TIdComponent(TIdComponent* owner = nullptr) : FOwner(owner) {}
    virtual ~TIdComponent() = default;
    TIdComponent(const TIdComponent&) = delete;
    TIdComponent& operator=(const TIdComponent&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    TIdComponent* Owner() const { return FOwner; }

    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    // Ends the loading state, then lets the component carry out what it deferred (Loaded). Does
    // nothing outside the loading state.
    void EndLoading();

  protected:
    // Called by EndLoading once the loading state has ended.
    virtual void Loaded() {}

  private:
    TIdComponent* FOwner;
    std::string FName;
    bool FLoading = false;
};
