/*
 * Type-erases a callable by constructing it in a fixed buffer and keeping a pointer to a static
 * table of functions that know its real type. Calls, copies, moves and destruction go through that
 * table, and a null pointer means empty. Both assignments destroy the old callable before taking
 * the new one.
 */
#pragma once
// A callable with inline storage: callbacks stored per frame never touch the heap.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace hl {

template <typename Signature, std::size_t Capacity = 48>
class Function;

template <typename R, typename... Args, std::size_t Capacity>
class Function<R(Args...), Capacity> {
public:
    Function() = default;
    Function(std::nullptr_t) {}

    // The constraint keeps a non-const Function lvalue going to the copy constructor; without it
    // this template would match better and try to store a Function inside itself.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Function>>>
    Function(F&& f) {  // NOLINT(google-explicit-constructor): used like std::function
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Capacity, "callable too large for inline storage; capture less");
        static_assert(alignof(Fn) <= alignof(std::max_align_t));
        new (storage_) Fn(std::forward<F>(f));
        ops_ = &OpsFor<Fn>::table;
    }

    Function(const Function& other) { CopyFrom(other); }
    Function(Function&& other) noexcept { MoveFrom(std::move(other)); }
    Function& operator=(const Function& other) {
        if (this != &other) {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }
    Function& operator=(Function&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(std::move(other));
        }
        return *this;
    }
    Function& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~Function() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // There is no empty check, so test the bool conversion first. The const_cast lets a mutable
    // lambda change its captured state even through a const Function.
    R operator()(Args... args) const { return ops_->invoke(const_cast<void*>(static_cast<const void*>(storage_)), std::forward<Args>(args)...); }

    void Reset() {
        if (ops_) {
            ops_->destroy(storage_);
            ops_ = nullptr;
        }
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*copy)(void* dst, const void* src);
        void (*move)(void* dst, void* src);
        void (*destroy)(void*);
    };
    template <typename Fn>
    struct OpsFor {
        static R Invoke(void* p, Args&&... args) { return (*static_cast<Fn*>(p))(std::forward<Args>(args)...); }
        static void Copy(void* dst, const void* src) { new (dst) Fn(*static_cast<const Fn*>(src)); }
        static void Move(void* dst, void* src) { new (dst) Fn(std::move(*static_cast<Fn*>(src))); }
        static void Destroy(void* p) { static_cast<Fn*>(p)->~Fn(); }
        static constexpr Ops table{&Invoke, &Copy, &Move, &Destroy};
    };
    void CopyFrom(const Function& other) {
        if (other.ops_) {
            // The table pointer is set only after the copy succeeds, so if the callable's copy
            // constructor throws, this object stays empty and its destructor touches nothing.
            other.ops_->copy(storage_, other.storage_);
            ops_ = other.ops_;
        }
    }
    void MoveFrom(Function&& other) {
        if (other.ops_) {
            other.ops_->move(storage_, other.storage_);
            ops_ = other.ops_;
            // Moving leaves a moved-from callable in the source buffer; this destroys it and
            // leaves the source empty.
            other.Reset();
        }
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace hl
