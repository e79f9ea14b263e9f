#pragma once
// One behaviour of an actor. State objects carry no data of their own, so a single object
// can serve every actor in that state; everything per-actor lives on the owner passed in.
namespace vorla {

template <class T>
class State {
public:
    virtual ~State() = default;

    // The owner's machine has just switched to this state.
    virtual void Enter(T* go) = 0;
    // Once per update while this state is set.
    virtual void Execute(T* go) = 0;
    // The owner's machine is switching away from this state.
    virtual void Exit(T* go) = 0;
};

}  // namespace vorla
