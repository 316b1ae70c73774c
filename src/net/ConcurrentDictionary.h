/*
 * Keeps pairs in chained buckets that readers follow without locking while writers change them. A
 * changing call hashes its key, picks the bucket and that bucket's mutex, and checks under the
 * mutex that the bucket array it read is still current, starting over if not. Unlinked nodes and
 * replaced arrays are filed with the epoch domain, which has them deleted once no announced reader
 * can still hold them. Growing, clearing, counting and snapshots hold the whole set of mutexes,
 * taken in rising index order, so they see one fixed state and cannot deadlock with each other.
 */
#pragma once
// A hash map for many threads at once: lookups and walks take no lock, a change
// locks one stripe of a fixed set, and whole-table operations take every stripe.
//
// Nodes never change once linked: a new value is a new node put in the old one's
// place. Nodes and bucket arrays are shared-owned, so a lookup or a walk that
// still holds a removed node or a replaced array keeps it alive until it lets go.
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnwick::shared::utils {

// Errors carry the text key of the message; `paramName` names the argument.
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const std::string& message, std::string paramName = {})
      : std::invalid_argument(message), paramName(std::move(paramName)) {}
  std::string paramName;
};

class ArgumentNullError : public ArgumentError {
 public:
  // The argument's name serves as the message too.
  explicit ArgumentNullError(const std::string& paramName) : ArgumentError(paramName, paramName) {}
};

class ArgumentOutOfRangeError : public std::out_of_range {
 public:
  ArgumentOutOfRangeError(std::string paramName, const std::string& message)
      : std::out_of_range(message), paramName(std::move(paramName)) {}
  std::string paramName;
};

class KeyNotFoundError : public std::out_of_range {
 public:
  KeyNotFoundError() : std::out_of_range("The given key was not present in the dictionary.") {}
};

namespace detail {

// Tells at compile time whether a key type is an optional, which must be unwrapped before hashing
// and tested for being empty.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace detail

// Key equality and a signed 32-bit hash. Integers hash to themselves; text
// uses the standard library's hash, stable for the life of the process.
template <class TKey>
struct DefaultComparer {
  // Equal keys must give equal hashes, or a lookup searches the wrong bucket. A replacement
  // comparer has to keep the same rule.
  bool Equals(const TKey& a, const TKey& b) const { return a == b; }
  int32_t GetHashCode(const TKey& key) const {
    if constexpr (detail::IsOptional<TKey>::value) {
      // Dereferencing needs a key that is present; the dictionary refuses absent keys before it
      // hashes.
      return DefaultComparer<typename TKey::value_type>{}.GetHashCode(*key);
    } else if constexpr ((std::is_integral_v<TKey> || std::is_enum_v<TKey>)&&sizeof(TKey) <= 4) {
      return static_cast<int32_t>(key);
    } else if constexpr (std::is_integral_v<TKey> || std::is_enum_v<TKey>) {
      // Wider than the hash: fold the high half in.
      const auto v = static_cast<uint64_t>(key);
      // The 64-bit key 0x100000002 gives 1 ^ 2 = 3, so keys that differ only in the high half
      // still get different hashes.
      return static_cast<int32_t>(static_cast<uint32_t>(v ^ (v >> 32)));
    } else if constexpr (std::is_convertible_v<const TKey&, std::string_view>) {
      const std::size_t h = std::hash<std::string_view>{}(std::string_view(key));
      return static_cast<int32_t>(static_cast<uint32_t>(h ^ (h >> 32)));
    } else {
      const std::size_t h = std::hash<TKey>{}(key);
      return static_cast<int32_t>(static_cast<uint32_t>(h ^ (h >> 32)));
    }
  }
};

// A key that can be absent (a null pointer, an empty optional) is refused.
template <class TKey>
bool IsAbsentKey(const TKey& key) {
  if constexpr (detail::IsOptional<TKey>::value)
    return !key.has_value();
  else if constexpr (std::is_pointer_v<TKey>)
    return key == nullptr;
  else
    return false;
}

namespace detail {

// Epoch-based reclamation. Readers announce themselves in the counter of the
// current epoch's parity; a retired object is freed only once every reader that
// may have reached it, those of its own epoch and of the one before, has left.
class EpochDomain {
 public:
  // Marks one reader as present for as long as it lives. Moving hands the mark over and leaves the
  // source empty, so that it is taken back once. It must not outlive its domain.
  class Guard {
   public:
    Guard() = default;
    explicit Guard(const EpochDomain& domain) : m_domain(&domain), m_parity(domain.Enter()) {}
    Guard(Guard&& other) noexcept
        : m_domain(std::exchange(other.m_domain, nullptr)), m_parity(other.m_parity) {}
    Guard& operator=(Guard&& other) noexcept {
      if (this != &other) {
        Release();
        m_domain = std::exchange(other.m_domain, nullptr);
        m_parity = other.m_parity;
      }
      return *this;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { Release(); }
    void Release() {
      // The parity from entry is used, not the current one: the epoch may have moved on since, and
      // lowering the other counter would leave this reader counted for good.
      if (m_domain) m_domain->m_active[m_parity].fetch_sub(1, std::memory_order_seq_cst);
      m_domain = nullptr;
    }

   private:
    const EpochDomain* m_domain = nullptr;
    unsigned m_parity = 0;
  };

  // `retire(parity)` files an object under the current epoch, under the
  // domain's lock; the free function later gets the parity whose objects no
  // reader can reach any more.
  template <class F>
  void Retire(F&& retire) {
    // The object must already be unlinked when it is filed, so that readers arriving later cannot
    // find it. In epoch 4 it goes to list 0, while TryAdvance can free list 1 only; list 0 has its
    // turn at a later call, so the object just filed survives this one.
    std::lock_guard lock(m_mutex);
    retire(static_cast<unsigned>(m_epoch.load() & 1u));
    TryAdvance();
  }

  // Must be set before the first Retire, since TryAdvance calls it unchecked. It runs under the
  // domain's lock.
  template <class F>
  void SetFree(F&& free) {
    m_free = std::forward<F>(free);
  }

 private:
  unsigned Enter() const {
    while (true) {
      const uint64_t epoch = m_epoch.load(std::memory_order_seq_cst);
      const unsigned parity = static_cast<unsigned>(epoch & 1u);
      m_active[parity].fetch_add(1, std::memory_order_seq_cst);
      // The epoch may have moved between the load and the increment, which would put the reader in
      // a counter that was already checked. It then takes the mark back and tries again.
      if (m_epoch.load(std::memory_order_seq_cst) == epoch) return parity;
      m_active[parity].fetch_sub(1, std::memory_order_seq_cst);
    }
  }

  // Called under the lock, so the epoch moves one step at a time. Readers of the current epoch do
  // not block the step, but they do block the one after it: a reader that entered in epoch 4 lets
  // the domain reach 5, and not 6 until it leaves.
  void TryAdvance() {
    const uint64_t epoch = m_epoch.load();
    const unsigned previous = static_cast<unsigned>((epoch + 1) & 1u);
    if (m_active[previous].load(std::memory_order_seq_cst) != 0) return;
    m_free(previous);  // what the previous epoch retired is out of every reader's reach
    m_epoch.store(epoch + 1, std::memory_order_seq_cst);
  }

  std::atomic<uint64_t> m_epoch{0};
  // Readers present, by the parity of the epoch they entered in. Two counters suffice because the
  // epoch cannot run two steps ahead of a reader.
  mutable std::atomic<int64_t> m_active[2] = {0, 0};
  std::mutex m_mutex;
  std::function<void(unsigned parity)> m_free;
};

}  // namespace detail

// TValue needs a default constructor, which supplies the result of a miss, and == for the
// compare-and-change calls. Comparisons and copies can run under a mutex that is not recursive,
// and so can destructors of freed nodes, so none of them may call back into the same dictionary.
template <class TKey, class TValue, class TComparer = DefaultComparer<TKey>>
class ConcurrentDictionary {
  struct Node {
    Node(TKey k, TValue v, Node* nextNode, int32_t hash)
        : m_key(std::move(k)), m_value(std::move(v)), m_next(nextNode), m_hashcode(hash) {}
    const TKey m_key;
    const TValue m_value;
    // Only ever changed under the stripe lock; read by lock-free readers.
    std::atomic<Node*> m_next;
    // Kept so that growing can place a node again without calling the comparer.
    const int32_t m_hashcode;
  };

  struct BucketArray {
    explicit BucketArray(std::size_t n) : size(n), heads(new std::atomic<Node*>[n]) {
      for (std::size_t i = 0; i < n; ++i) heads[i].store(nullptr, std::memory_order_relaxed);
    }
    // Frees the array with every node still linked in it.
    static void Destroy(BucketArray* array) {
      for (std::size_t b = 0; b < array->size; ++b)
        for (Node* node = array->heads[b].load(); node;) delete std::exchange(node, node->m_next.load());
      delete array;
    }
    const std::size_t size;
    const std::unique_ptr<std::atomic<Node*>[]> heads;
  };
  using Guard = detail::EpochDomain::Guard;

 public:
  using Pair = std::pair<TKey, TValue>;
  using ValueFactory = std::function<TValue(const TKey&)>;
  using UpdateFactory = std::function<TValue(const TKey&, const TValue&)>;

  static constexpr int DEFAULT_CONCURRENCY_MULTIPLIER = 4;
  static constexpr int DEFAULT_CAPACITY = 31;

  static int DefaultConcurrencyLevel() {
    // hardware_concurrency may return 0 when the number is unknown; one processor is assumed then.
    const unsigned processors = std::thread::hardware_concurrency();
    return DEFAULT_CONCURRENCY_MULTIPLIER * static_cast<int>(processors ? processors : 1);
  }

  ConcurrentDictionary() : ConcurrentDictionary(DefaultConcurrencyLevel(), DEFAULT_CAPACITY, TComparer{}) {}
  ConcurrentDictionary(int concurrencyLevel, int capacity)
      : ConcurrentDictionary(concurrencyLevel, capacity, TComparer{}) {}
  explicit ConcurrentDictionary(const std::vector<Pair>& collection)
      : ConcurrentDictionary(DefaultConcurrencyLevel(), collection, TComparer{}) {}
  explicit ConcurrentDictionary(TComparer comparer)
      : ConcurrentDictionary(DefaultConcurrencyLevel(), DEFAULT_CAPACITY, std::move(comparer)) {}
  ConcurrentDictionary(const std::vector<Pair>& collection, TComparer comparer)
      : ConcurrentDictionary(DefaultConcurrencyLevel(), collection, std::move(comparer)) {}
  ConcurrentDictionary(int concurrencyLevel, const std::vector<Pair>& collection, TComparer comparer)
      : ConcurrentDictionary(concurrencyLevel, DEFAULT_CAPACITY, std::move(comparer)) {
    // The constructor delegated to has finished by now, so if a duplicate or absent key throws
    // here, the destructor still runs and frees the table.
    InitializeFromCollection(collection);
  }
  ConcurrentDictionary(int concurrencyLevel, int capacity, TComparer comparer)
      : m_comparer(std::move(comparer)) {
    if (concurrencyLevel < 1)
      throw ArgumentOutOfRangeError("concurrencyLevel",
                                    "ConcurrentDictionary_ConcurrencyLevelMustBePositive");
    if (capacity < 0)
      throw ArgumentOutOfRangeError("capacity", "ConcurrentDictionary_CapacityMustNotBeNegative");
    // With at least as many buckets as locks, each lock has a bucket to guard at the start.
    if (capacity < concurrencyLevel) capacity = concurrencyLevel;
    m_lockCount = concurrencyLevel;
    m_locks = std::make_unique<std::mutex[]>(static_cast<std::size_t>(concurrencyLevel));
    m_countPerLock.assign(static_cast<std::size_t>(concurrencyLevel), 0);
    m_buckets.store(new BucketArray(static_cast<std::size_t>(capacity)));
    m_epochs.SetFree([this](unsigned parity) { FreeRetired(parity); });
  }

  ConcurrentDictionary(const ConcurrentDictionary&) = delete;
  ConcurrentDictionary& operator=(const ConcurrentDictionary&) = delete;

  // No call, walk or guard may still be active. A replaced array holds its own nodes and the live
  // one holds copies, so no node is deleted twice.
  ~ConcurrentDictionary() {
    FreeRetired(0);
    FreeRetired(1);
    BucketArray::Destroy(m_buckets.load());
  }

  bool TryAdd(const TKey& key, const TValue& value) {
    CheckKey(key);
    TValue ignored{};
    return TryAddInternal(key, value, false, true, ignored);
  }

  bool TryGetValue(const TKey& key, TValue& value) const {
    CheckKey(key);
    const int32_t hash = m_comparer.GetHashCode(key);
    // Entered before the array is loaded: a pointer loaded first could be freed before the reader
    // is announced.
    Guard guard(m_epochs);
    const BucketArray* array = m_buckets.load(std::memory_order_acquire);
    const Node* node = array->heads[BucketOf(hash, array->size)].load(std::memory_order_seq_cst);
    for (; node; node = node->m_next.load(std::memory_order_acquire)) {
      if (m_comparer.Equals(node->m_key, key)) {
        // Copied while the guard holds the node, so the caller's value does not depend on the
        // table afterwards.
        value = node->m_value;
        return true;
      }
    }
    value = TValue{};
    return false;
  }

  bool ContainsKey(const TKey& key) const {
    TValue ignored{};
    return TryGetValue(key, ignored);
  }

  bool TryRemove(const TKey& key, TValue& value) {
    CheckKey(key);
    return TryRemoveInternal(key, value, false, TValue{});
  }

  // A compare-and-swap: the new value goes in only if the stored one still equals
  // `comparisonValue`. A missing key and a different value both give false.
  bool TryUpdate(const TKey& key, const TValue& newValue, const TValue& comparisonValue) {
    CheckKey(key);
    const int32_t hash = m_comparer.GetHashCode(key);
    Guard guard(m_epochs);  // the array read before locking may be retired meanwhile
    while (true) {
      BucketArray* array = m_buckets.load(std::memory_order_acquire);
      const std::size_t bucket = BucketOf(hash, array->size);
      std::lock_guard lock(m_locks[LockOf(bucket)]);
      // Bucket and lock were worked out from `array`, so they are void once it is replaced.
      // `continue` leaves the scope and unlocks. The guard also keeps the old array's address from
      // being used again, so equal pointers do mean the same array.
      if (m_buckets.load(std::memory_order_acquire) != array) continue;  // grown or cleared meanwhile
      std::atomic<Node*>* link = &array->heads[bucket];
      for (Node* node = link->load(); node; link = &node->m_next, node = link->load()) {
        if (!m_comparer.Equals(node->m_key, key)) continue;
        if (!(node->m_value == comparisonValue)) return false;
        Replace(*link, node, newValue);
        return true;
      }
      return false;
    }
  }

  // The indexer's get: a missing key is an error.
  TValue operator[](const TKey& key) const {
    TValue value{};
    if (!TryGetValue(key, value)) throw KeyNotFoundError();
    return value;
  }

  // The indexer's set: adds the pair or replaces the stored value.
  void Set(const TKey& key, const TValue& value) {
    CheckKey(key);
    TValue ignored{};
    TryAddInternal(key, value, true, true, ignored);
  }

  // Each change touches one stripe's count, so an exact total needs all the stripes at once. The
  // number can be out of date as soon as the locks are let go.
  int Count() const {
    AllLocks locks(*this);
    return SumOfCounts();
  }

  bool IsEmpty() const {
    AllLocks locks(*this);
    for (int c : m_countPerLock)
      if (c != 0) return false;
    return true;
  }

  std::vector<TKey> Keys() const {
    return Snapshot<TKey>([](const Node& node) { return node.m_key; });
  }

  std::vector<TValue> Values() const {
    return Snapshot<TValue>([](const Node& node) { return node.m_value; });
  }

  std::vector<Pair> ToArray() const {
    return Snapshot<Pair>([](const Node& node) { return Pair(node.m_key, node.m_value); });
  }

  // The new array is in place and the counts are zero before the locks are let go. Walks already
  // under way go on over the old array with its old contents.
  void Clear() {
    AllLocks locks(*this);
    BucketArray* old = m_buckets.exchange(new BucketArray(DEFAULT_CAPACITY), std::memory_order_acq_rel);
    m_countPerLock.assign(m_countPerLock.size(), 0);
    RetireArray(old);
  }

  // The factory runs with no lock held and may use the dictionary. If another thread adds the key
  // meanwhile, this result is dropped and the other thread's value returned, so a factory can run
  // without its value being stored.
  TValue GetOrAdd(const TKey& key, const ValueFactory& valueFactory) {
    CheckKey(key);
    if (!valueFactory) throw ArgumentNullError("valueFactory");
    TValue value{};
    if (TryGetValue(key, value)) return value;
    TryAddInternal(key, valueFactory(key), false, true, value);
    return value;
  }

  TValue GetOrAdd(const TKey& key, const TValue& value) {
    CheckKey(key);
    TValue result{};
    TryAddInternal(key, value, false, true, result);
    return result;
  }

  TValue AddOrUpdate(const TKey& key, const ValueFactory& addValueFactory,
                     const UpdateFactory& updateValueFactory) {
    CheckKey(key);
    if (!addValueFactory) throw ArgumentNullError("addValueFactory");
    if (!updateValueFactory) throw ArgumentNullError("updateValueFactory");
    return AddOrUpdateInternal(
        key, [&] { return addValueFactory(key); }, updateValueFactory);
  }

  TValue AddOrUpdate(const TKey& key, const TValue& addValue, const UpdateFactory& updateValueFactory) {
    CheckKey(key);
    if (!updateValueFactory) throw ArgumentNullError("updateValueFactory");
    return AddOrUpdateInternal(
        key, [&] { return addValue; }, updateValueFactory);
  }

  // Collection-style operations.
  void Add(const TKey& key, const TValue& value) {
    if (!TryAdd(key, value)) throw ArgumentError("ConcurrentDictionary_KeyAlreadyExisted");
  }

  bool Remove(const TKey& key) {
    TValue ignored{};
    return TryRemove(key, ignored);
  }

  bool Contains(const Pair& pair) const {
    TValue value{};
    return TryGetValue(pair.first, value) && value == pair.second;
  }

  // Key and value are compared under the same lock as the removal, so a value changed just before
  // is not removed by mistake.
  bool Remove(const Pair& pair) {
    if (IsAbsentKey(pair.first)) throw ArgumentNullError("ConcurrentDictionary_ItemKeyIsNull");
    TValue ignored{};
    return TryRemoveInternal(pair.first, ignored, true, pair.second);
  }

  // Copies the pairs into `array` from position `index`; the array must already be long enough.
  void CopyTo(std::vector<Pair>& array, int index) const {
    if (index < 0) throw ArgumentOutOfRangeError("index", "ConcurrentDictionary_IndexIsNegative");
    AllLocks locks(*this);
    const int count = SumOfCounts();
    // Signed 64-bit arithmetic keeps a short array from wrapping round. With 10 places and 4
    // pairs, index 6 fits and 7 is refused, before anything is written.
    if (static_cast<int64_t>(array.size()) - count < index)
      throw ArgumentError("ConcurrentDictionary_ArrayNotLargeEnough");
    std::size_t at = static_cast<std::size_t>(index);
    ForEachNode(m_buckets.load(), [&](const Node& node) { array[at++] = Pair(node.m_key, node.m_value); });
  }

  bool IsReadOnly() const { return false; }

  // The lock-free live walk. It captures the bucket array at its first step
  // and goes on over that array whatever happens to the table meanwhile.
  // Until it ends, nothing it may reach is freed.
  class Enumerator {
   public:
    Enumerator(Enumerator&&) noexcept = default;
    Enumerator& operator=(Enumerator&&) noexcept = default;

    // The first call starts the walk, so changes made between GetEnumerator and that call are
    // seen. Later changes may or may not be. After the end, a further call returns false again.
    bool MoveNext() {
      if (!m_started) {
        m_started = true;
        // The guard comes before the array is loaded, as in a lookup. A walk left standing holds
        // back the freeing of retired nodes until it ends or is destroyed.
        m_guard = Guard(m_owner->m_epochs);
        m_array = m_owner->m_buckets.load(std::memory_order_acquire);
      } else if (m_node) {
        m_node = m_node->m_next.load(std::memory_order_acquire);
      }
      while (!m_node) {
        if (!m_array || m_bucket >= m_array->size) {
          m_array = nullptr;
          m_guard.Release();
          return false;
        }
        m_node = m_array->heads[m_bucket++].load(std::memory_order_seq_cst);
      }
      return true;
    }
    // Valid only after MoveNext returned true. The references that Key and Value return last until
    // the next step or the end of the walk.
    Pair Current() const { return Pair(m_node->m_key, m_node->m_value); }
    const TKey& Key() const { return m_node->m_key; }
    const TValue& Value() const { return m_node->m_value; }

   private:
    friend class ConcurrentDictionary;
    explicit Enumerator(const ConcurrentDictionary* owner) : m_owner(owner) {}
    const ConcurrentDictionary* m_owner;
    bool m_started = false;
    Guard m_guard;
    const BucketArray* m_array = nullptr;
    std::size_t m_bucket = 0;
    const Node* m_node = nullptr;
  };

  Enumerator GetEnumerator() const { return Enumerator(this); }

  // Range-for over the live walk.
  class iterator {
   public:
    using value_type = Pair;
    Pair operator*() const { return m_walk->Current(); }
    iterator& operator++() {
      if (!m_walk->MoveNext()) m_walk.reset();
      return *this;
    }
    bool operator==(const iterator& other) const { return !m_walk && !other.m_walk; }

   private:
    friend class ConcurrentDictionary;
    iterator() = default;
    // Steps to the first pair at once; on an empty table this drops the walk, and begin equals
    // end.
    explicit iterator(Enumerator walk) : m_walk(std::make_shared<Enumerator>(std::move(walk))) { ++*this; }
    std::shared_ptr<Enumerator> m_walk;
  };
  iterator begin() const { return iterator(GetEnumerator()); }
  iterator end() const { return iterator(); }

  // The table's shape, for checks and diagnostics.
  int BucketCount() const {
    Guard guard(m_epochs);
    return static_cast<int>(m_buckets.load()->size);
  }
  int ConcurrencyLevel() const { return m_lockCount; }

 private:
  // Takes the locks from `from` up in rising order and releases them in reverse. The fixed order
  // is what prevents deadlock, so a thread that already holds a lock in this range must not create
  // one.
  class AllLocks {
   public:
    explicit AllLocks(const ConcurrentDictionary& map, int from = 0) : m_map(map), m_from(from) {
      for (int i = from; i < map.m_lockCount; ++i) {
        map.m_locks[static_cast<std::size_t>(i)].lock();
        ++m_held;
      }
    }
    ~AllLocks() {
      for (int i = m_from + m_held - 1; i >= m_from; --i) m_map.m_locks[static_cast<std::size_t>(i)].unlock();
    }
    AllLocks(const AllLocks&) = delete;
    AllLocks& operator=(const AllLocks&) = delete;

   private:
    const ConcurrentDictionary& m_map;
    int m_from;
    int m_held = 0;
  };

  static void CheckKey(const TKey& key) {
    if (IsAbsentKey(key)) throw ArgumentNullError("key");
  }

  [[noreturn]] static void Overflow() {
    throw std::overflow_error("Arithmetic operation resulted in an overflow.");
  }

  // Under all locks.
  int SumOfCounts() const {
    int64_t count = 0;
    for (int c : m_countPerLock) count += c;
    if (count > INT_MAX) Overflow();
    return static_cast<int>(count);
  }

  static std::size_t BucketOf(int32_t hash, std::size_t bucketCount) {
    // Dropping the sign bit gives negative hashes a valid index: -1 becomes 2147483647, which is
    // bucket 1 of 31.
    return static_cast<std::size_t>(static_cast<uint32_t>(hash) & 0x7FFFFFFFu) % bucketCount;
  }
  // One stripe guards many buckets, but a bucket has one stripe. A different array size can move a
  // key to another stripe, so the lock is worked out anew on each try.
  std::size_t LockOf(std::size_t bucket) const { return bucket % static_cast<std::size_t>(m_lockCount); }

  template <class F>
  static void ForEachNode(const BucketArray* array, F&& f) {
    for (std::size_t b = 0; b < array->size; ++b)
      for (const Node* node = array->heads[b].load(); node; node = node->m_next.load()) f(*node);
  }

  // Under all locks: buckets in index order, each chain from its head.
  template <class T, class F>
  std::vector<T> Snapshot(F&& make) const {
    std::vector<T> items;
    AllLocks locks(*this);
    // The sum and the copying share the same locks, so the reserved size is exact.
    items.reserve(static_cast<std::size_t>(SumOfCounts()));
    ForEachNode(m_buckets.load(), [&](const Node& node) { items.push_back(make(node)); });
    return items;
  }

  // Under the stripe lock: a new node with the new value takes the old one's place.
  void Replace(std::atomic<Node*>& link, Node* old, const TValue& value) {
    // The node is complete before it is linked, so a reader finds either the old value or the new
    // one. The old node keeps its own next pointer for readers standing on it.
    link.store(new Node(old->m_key, value, old->m_next.load(), old->m_hashcode), std::memory_order_release);
    RetireNode(old);
  }

  void RetireNode(Node* node) {
    m_epochs.Retire([&](unsigned parity) { m_retiredNodes[parity].push_back(node); });
  }
  void RetireArray(BucketArray* array) {
    m_epochs.Retire([&](unsigned parity) { m_retiredArrays[parity].push_back(array); });
  }
  // Runs inside Retire under the domain's lock, or from the destructor. The lists are emptied so
  // that the same parity can be filled again two epochs later.
  void FreeRetired(unsigned parity) {
    for (Node* node : m_retiredNodes[parity]) delete node;
    m_retiredNodes[parity].clear();
    for (BucketArray* array : m_retiredArrays[parity]) BucketArray::Destroy(array);
    m_retiredArrays[parity].clear();
  }

  // Returns true only if the key was added. In `resultingValue` the caller gets what is now
  // stored: its own value when added or replaced, the existing one otherwise. `acquireLock` is
  // false only while the constructor fills a table that no other thread knows yet.
  bool TryAddInternal(const TKey& key, const TValue& value, bool updateIfExists, bool acquireLock,
                      TValue& resultingValue) {
    const int32_t hash = m_comparer.GetHashCode(key);
    Guard guard(m_epochs);  // the array read before locking may be retired meanwhile
    while (true) {
      BucketArray* array = m_buckets.load(std::memory_order_acquire);
      const std::size_t bucket = BucketOf(hash, array->size);
      const std::size_t lockNo = LockOf(bucket);
      bool resizeDesired = false;
      {
        std::unique_lock lock(m_locks[lockNo], std::defer_lock);
        if (acquireLock) lock.lock();
        if (m_buckets.load(std::memory_order_acquire) != array) continue;  // grown or cleared meanwhile
        std::atomic<Node*>* link = &array->heads[bucket];
        for (Node* node = link->load(); node; link = &node->m_next, node = link->load()) {
          if (!m_comparer.Equals(node->m_key, key)) continue;
          if (updateIfExists) {
            Replace(*link, node, value);
            resultingValue = value;
          } else {
            resultingValue = node->m_value;
          }
          return false;
        }
        if (m_countPerLock[lockNo] == INT_MAX) Overflow();
        // New nodes go in at the head, so no existing link has to change.
        array->heads[bucket].store(new Node(key, value, array->heads[bucket].load(), hash),
                                   std::memory_order_release);
        ++m_countPerLock[lockNo];
        // With 31 buckets and 4 locks the limit is 7 entries for one stripe, so its eighth asks
        // for a larger table.
        resizeDesired = static_cast<std::size_t>(m_countPerLock[lockNo]) >
                        array->size / static_cast<std::size_t>(m_lockCount);
      }
      // Called after the stripe lock is released, because GrowTable takes lock 0 first and then
      // the rest; holding a stripe here could deadlock.
      if (resizeDesired) GrowTable(array);
      resultingValue = value;
      return true;
    }
  }

  bool TryRemoveInternal(const TKey& key, TValue& value, bool matchValue, const TValue& oldValue) {
    const int32_t hash = m_comparer.GetHashCode(key);
    Guard guard(m_epochs);  // the array read before locking may be retired meanwhile
    while (true) {
      BucketArray* array = m_buckets.load(std::memory_order_acquire);
      const std::size_t bucket = BucketOf(hash, array->size);
      const std::size_t lockNo = LockOf(bucket);
      std::lock_guard lock(m_locks[lockNo]);
      if (m_buckets.load(std::memory_order_acquire) != array) continue;  // grown or cleared meanwhile
      std::atomic<Node*>* link = &array->heads[bucket];
      for (Node* node = link->load(); node; link = &node->m_next, node = link->load()) {
        if (!m_comparer.Equals(node->m_key, key)) continue;
        // A different value ends the search, since a key occurs once, and the call reports false
        // like a missing key.
        if (matchValue && !(node->m_value == oldValue)) break;
        // The removed node keeps its own link, so a walk standing on it goes on.
        link->store(node->m_next.load(), std::memory_order_release);
        --m_countPerLock[lockNo];
        value = node->m_value;
        RetireNode(node);
        return true;
      }
      value = TValue{};
      return false;
    }
  }

  // Repeats until no other thread interferes. If the value changed or the key vanished after the
  // read, TryUpdate fails and the loop reads afresh; if the key appeared, the add fails likewise.
  // The factories run without a lock and perhaps several times, so they should have no side
  // effects that must happen once.
  template <class AddValue>
  TValue AddOrUpdateInternal(const TKey& key, AddValue addValue, const UpdateFactory& updateValueFactory) {
    while (true) {
      TValue stored{};
      if (TryGetValue(key, stored)) {
        TValue updated = updateValueFactory(key, stored);
        if (TryUpdate(key, updated, stored)) return updated;
      } else {
        TValue result{};
        TValue added = addValue();
        if (TryAddInternal(key, added, false, true, result)) return result;
      }
    }
  }

  void GrowTable(BucketArray* array) {
    // Lock 0 decides between threads that want to grow at once: the first one does the work, and
    // the others find a different array and leave.
    std::lock_guard first(m_locks[0]);
    if (m_buckets.load(std::memory_order_acquire) != array) return;  // grown or cleared meanwhile
    // Odd sizes without small factors spread the hashes better: 31 gives 63, then 65, and settles
    // at 67. Above INT_MAX the table keeps its size and the chains get longer.
    int64_t newSize = static_cast<int64_t>(array->size) * 2 + 1;
    while (newSize % 3 == 0 || newSize % 5 == 0 || newSize % 7 == 0) newSize += 2;
    if (newSize > INT_MAX) return;

    AllLocks others(*this, 1);
    // Until it is published, the new array belongs to this pointer. If a copy throws, the partly
    // filled array is deleted, and the old table and its counts stay as they were.
    auto grown = std::unique_ptr<BucketArray, void (*)(BucketArray*)>(
        new BucketArray(static_cast<std::size_t>(newSize)), &BucketArray::Destroy);
    std::vector<int> counts(m_countPerLock.size(), 0);
    // Copies, so that readers still on the old array see it unchanged.
    ForEachNode(array, [&](const Node& node) {
      const std::size_t bucket = BucketOf(node.m_hashcode, grown->size);
      const std::size_t lockNo = LockOf(bucket);
      auto& head = grown->heads[bucket];
      if (counts[lockNo] == INT_MAX) Overflow();
      head.store(new Node(node.m_key, node.m_value, head.load(), node.m_hashcode));
      ++counts[lockNo];
    });
    m_buckets.store(grown.release(), std::memory_order_release);
    // The counts change with the array under the same locks, since a new size shifts entries
    // between stripes.
    m_countPerLock = std::move(counts);
    RetireArray(array);
  }

  void InitializeFromCollection(const std::vector<Pair>& collection) {
    for (const Pair& pair : collection) {
      CheckKey(pair.first);
      TValue ignored{};
      if (!TryAddInternal(pair.first, pair.second, false, false, ignored))
        throw ArgumentError("ConcurrentDictionary_SourceContainsDuplicateKeys");
    }
  }

  std::atomic<BucketArray*> m_buckets{nullptr};
  std::unique_ptr<std::mutex[]> m_locks;
  // Fixed at construction: growing adds buckets, never locks.
  int m_lockCount = 0;
  std::vector<int> m_countPerLock;  // entry s guarded by lock s
  TComparer m_comparer;
  mutable detail::EpochDomain m_epochs;
  // Guarded by the epoch domain's lock.
  std::vector<Node*> m_retiredNodes[2];
  std::vector<BucketArray*> m_retiredArrays[2];
};

}  // namespace tarnwick::shared::utils
