#pragma once
// Drives one owner through its states. The machine only points at states (they are shared
// between owners and outlive every machine), so changing state never allocates.
#include "entity/state.h"

namespace vorla {

template <class T>
class StateMachine {
public:
    explicit StateMachine(T* owner) : m_Owner(owner) {}
    // A copy would drive the same owner from two places.
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Plain assignment, for setting a machine up: no Enter or Exit runs.
    void SetCurrentState(State<T>* s) { m_CurrentState = s; }
    void SetPreviousState(State<T>* s) { m_PreviousState = s; }
    void SetControlState(State<T>* s) { m_ControlState = s; }
    void SetGlobalState(State<T>* s) { m_GlobalState = s; }

    void Update() {
        if (m_GlobalState != nullptr) m_GlobalState->Execute(m_Owner);
        // Taken once: a state may change the machine from inside its own Execute, and the
        // state it hands over to must not run until the next update.
        if (State<T>* current = m_CurrentState; current != nullptr) current->Execute(m_Owner);
        if (m_ControlState != nullptr) m_ControlState->Execute(m_Owner);
    }

    // Hooks run inside the call, so a hook that changes state again nests its change here;
    // current is set before Enter so such a nested change leaves the machine where it put it.
    // Null on either side is skipped rather than trusted: no caller should pass one.
    void ChangeState(State<T>* newState) {
        m_PreviousState = m_CurrentState;
        if (m_CurrentState != nullptr) m_CurrentState->Exit(m_Owner);
        m_CurrentState = newState;
        if (newState != nullptr) newState->Enter(m_Owner);
    }

    void RevertToPreviousState() { ChangeState(m_PreviousState); }

    State<T>* CurrentState() const { return m_CurrentState; }
    State<T>* PreviousState() const { return m_PreviousState; }
    // Reserved for queued changes.
    State<T>* NextState() const { return m_NextState; }
    State<T>* ControlState() const { return m_ControlState; }
    State<T>* GlobalState() const { return m_GlobalState; }

    // By identity: states are shared objects, so "in this state" means "pointing at it".
    bool isInState(const State<T>& st) const { return m_CurrentState == &st; }
    bool isInState(const State<T>* st) const { return m_CurrentState == st; }

private:
    T* m_Owner;
    State<T>* m_CurrentState = nullptr;
    State<T>* m_PreviousState = nullptr;
    State<T>* m_ControlState = nullptr;
    State<T>* m_GlobalState = nullptr;
    State<T>* m_NextState = nullptr;
};

}  // namespace vorla
