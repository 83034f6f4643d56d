#pragma once

#include <concepts>
#include <memory>

namespace ovelin::drawing {

/// An immutable part that copies of a shape have in common; null when absent. Two are equal when they
/// are the same object or, for types that can be compared, equal ones.
template <typename T>
class Shared {
public:
    Shared() = default;
    Shared(std::nullptr_t) {}
    template <typename U>
    Shared(std::shared_ptr<U> part) : part_(std::move(part)) {}

    const T* get() const { return part_.get(); }
    const T& operator*() const { return *part_; }
    const T* operator->() const { return part_.get(); }
    explicit operator bool() const { return part_ != nullptr; }
    const std::shared_ptr<const T>& pointer() const { return part_; }

    bool operator==(const Shared& other) const {
        if (part_ == other.part_) return true;
        if constexpr (std::equality_comparable<T>) return part_ && other.part_ && *part_ == *other.part_;
        return false;
    }

private:
    std::shared_ptr<const T> part_;
};

template <typename T>
Shared<T> share(T part) {
    return std::make_shared<const T>(std::move(part));
}

}  // namespace ovelin::drawing
