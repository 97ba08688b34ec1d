#pragma once

#include <QTypeInfo>

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace brimvale::engine
{

// A vector that keeps up to N elements inside itself and moves to the heap beyond that. Most
// engine objects hold a handful of values, so this saves two allocations per object when a
// large project is read. Elements must be relocatable (moved by copying their bytes), as
// trivially copyable types and Qt's implicitly shared types are.
template <typename T, int N> class SmallVector
{
    static_assert(QTypeInfo<T>::isRelocatable || std::is_trivially_copyable_v<T>,
                  "SmallVector moves its elements by copying their bytes");

public:
    SmallVector() = default;
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;
    ~SmallVector()
    {
        clear();
        if (m_data != inlineData())
            std::free(m_data);
    }

    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    void reserve(int capacity)
    {
        if (capacity <= m_capacity)
            return;
        T* grown = static_cast<T*>(std::malloc(sizeof(T) * size_t(capacity)));
        if (!grown)
            throw std::bad_alloc();
        if (m_size)
            std::memcpy(static_cast<void*>(grown), static_cast<const void*>(m_data),
                        sizeof(T) * size_t(m_size));
        if (m_data != inlineData())
            std::free(m_data);
        m_data = grown;
        m_capacity = capacity;
    }

    // Inserts a default-constructed element before position `at` and returns it.
    T& insertAt(int at)
    {
        if (m_size == m_capacity)
            reserve(m_capacity * 2);
        T* p = m_data + at;
        if (at < m_size)
            std::memmove(static_cast<void*>(p + 1), static_cast<const void*>(p),
                         sizeof(T) * size_t(m_size - at));
        new (p) T();
        ++m_size;
        return *p;
    }
    T& emplaceBack() { return insertAt(m_size); }

    void eraseAt(int at)
    {
        T* p = m_data + at;
        p->~T();
        if (at + 1 < m_size)
            std::memmove(static_cast<void*>(p), static_cast<const void*>(p + 1),
                         sizeof(T) * size_t(m_size - at - 1));
        --m_size;
    }

    void clear()
    {
        for (int i = 0; i < m_size; ++i)
            m_data[i].~T();
        m_size = 0;
    }

private:
    T* inlineData() { return reinterpret_cast<T*>(m_inline); }

    T* m_data = inlineData();
    int m_size = 0;
    int m_capacity = N;
    alignas(T) unsigned char m_inline[sizeof(T) * N];
};

} // namespace brimvale::engine
