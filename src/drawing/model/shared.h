#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

/// A value that many shapes hold alike (a fill, an outline, a transparency), kept once: copies share it, and
/// the first change through `edit` gives the one changed a copy of its own. The default value is held as
/// nothing at all, so the many shapes that have it pay one pointer. The count is atomic, so values made on a
/// reading thread may be copied and let go anywhere; what two holders share is never changed.
template <typename T>
class Cow {
public:
    Cow() = default;
    Cow(T value) {
        if (!(value == defaultValue())) block_ = new Block{std::move(value)};
    }
    Cow(const Cow& other) noexcept : block_(other.block_) {
        if (block_) block_->count.fetch_add(1, std::memory_order_relaxed);
    }
    Cow(Cow&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Cow& operator=(Cow other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~Cow() { release(); }

    const T& get() const { return block_ ? block_->value : defaultValue(); }
    operator const T&() const { return get(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    bool isDefault() const { return block_ == nullptr; }
    /// The value to change, this holder's alone. A reference into it is good until the holder is next
    /// copied or changed.
    T& edit() {
        if (!block_) {
            block_ = new Block{T{}};
        } else if (block_->count.load(std::memory_order_acquire) != 1) {
            Block* own = new Block{block_->value};
            release();
            block_ = own;
        }
        return block_->value;
    }

    bool operator==(const Cow& other) const { return block_ == other.block_ || get() == other.get(); }
    bool operator==(const T& other) const { return get() == other; }

private:
    struct Block {
        explicit Block(T value) : value(std::move(value)) {}
        std::atomic<std::uint32_t> count = 1;
        T value;
    };
    static const T& defaultValue() {
        static const T value{};
        return value;
    }
    void release() {
        if (block_ && block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    }

    Block* block_ = nullptr;
};

/// An optional value held as a `Cow`: a pointer and a flag where a `std::optional` holds the whole value, for
/// the many small records that may override a shape's fill or outline and mostly do not.
template <typename T>
class OptionalCow {
public:
    OptionalCow() = default;
    OptionalCow(std::nullopt_t) {}
    OptionalCow(T value) : value_(std::move(value)), present_(true) {}
    OptionalCow(Cow<T> value) : value_(std::move(value)), present_(true) {}

    bool has_value() const { return present_; }
    explicit operator bool() const { return present_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.operator->(); }
    const T& value() const {
        if (!present_) throw std::bad_optional_access();
        return *value_;
    }
    T value_or(T fallback) const { return present_ ? *value_ : std::move(fallback); }
    /// The value shared, for a shape to hold without a copy.
    const Cow<T>& shared() const { return value_; }
    void reset() { *this = OptionalCow(); }

    bool operator==(const OptionalCow& other) const {
        return present_ == other.present_ && (!present_ || value_ == other.value_);
    }

private:
    Cow<T> value_;
    bool present_ = false;
};

/// The few values that the shapes a reader makes one by one hold, each kept once, so that shapes with equal
/// values share one: what a page's paths and texts are filled and stroked with. It remembers the values
/// last met, the most recent first. One for each thread.
template <typename T>
class CowPool {
public:
    /// Makes `value` share the equal one met before, or remembers it.
    void share(Cow<T>& value) {
        if (value.isDefault()) return;
        for (size_t i = 0; i < kept_.size(); ++i) {
            if (!(kept_[i] == value)) continue;
            value = kept_[i];
            if (i > 0) std::swap(kept_[i], kept_[i - 1]);  // the frequent ones rise to the front
            return;
        }
        if (kept_.size() == kSize) kept_.pop_back();
        kept_.insert(kept_.begin() + kept_.size() / 2,
                     value);  // a value met once does not push out the frequent
    }

private:
    static constexpr size_t kSize = 16;
    std::vector<Cow<T>> kept_;
};

}  // namespace ovelin::drawing
