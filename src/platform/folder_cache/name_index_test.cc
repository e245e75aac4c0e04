/*
 * Checks the hash table with hashes built by hand, whose starting slot and tag are chosen so that
 * collisions and the wrap at the table's end happen on purpose. One helper drains a probe into a
 * vector for comparing. Further tests pin the room a table reports and how the text hashes and the
 * case-blind comparison agree.
 */
#include "platform/folder_cache/name_index.h"

#include <gtest/gtest.h>

#include <vector>

namespace folder_cache {

namespace {

std::vector<uint32_t> Filed(const NameIndex& index, uint64_t hash) {
  std::vector<uint32_t> numbers;
  for (NameIndex::Probe probe = index.Find(hash); !probe.Done(); probe.Next())
    numbers.push_back(probe.Number());
  return numbers;
}

// The lower half picks the slot where a probe begins, as long as `slot` is below the table's size;
// the upper half is the tag compared on the way.
uint64_t HashOf(uint32_t tag, uint32_t slot) {
  return uint64_t(tag) << 32 | slot;
}

TEST(NameIndexTest, AProbeYieldsWhatWasFiledUnderItsHashInTheOrderFiled) {
  NameIndex index;
  index.Reset(8);  // 32 slots
  index.Add(HashOf(1, 5), 10);
  index.Add(HashOf(2, 5), 20);  // the same slot, another hash
  index.Add(HashOf(1, 5), 30);
  // Slots 5, 6 and 7 hold 10, 20 and 30 by now, so this one, starting from slot 6, lands in slot
  // 8.
  index.Add(HashOf(5, 6), 40);  // pushed on by those before it
  // At the end of the table the probe goes on at its start.
  index.Add(HashOf(3, 31), 50);
  index.Add(HashOf(3, 31), 60);
  // Hash (4, 5) walks slots 5 to 8 without meeting its tag and ends at the free slot 9, where (1,
  // 9) ends at once. Hash (3, 0) begins at slot 0 and so finds only 60, which wrapped there from
  // slot 31.
  const struct {
    uint64_t hash;
    std::vector<uint32_t> numbers;
  } cases[] = {
      {HashOf(1, 5), {10, 30}},  {HashOf(2, 5), {20}}, {HashOf(5, 6), {40}}, {HashOf(4, 5), {}},
      {HashOf(3, 31), {50, 60}}, {HashOf(3, 0), {60}}, {HashOf(1, 9), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Filed(index, c.hash), c.numbers) << c.hash;
}

TEST(NameIndexTest, StaysAtMostHalfFull) {
  NameIndex index;
  // Before the first Reset there are no slots, and a probe must end without reading one.
  EXPECT_EQ(Filed(index, 7), std::vector<uint32_t>{});
  EXPECT_FALSE(index.HasRoomFor(1));
  index.Reset(8);
  // 15 numbers need 15 * 2 + 2 = 32 slots, just what there is; 16 would need 34.
  EXPECT_TRUE(index.HasRoomFor(15));
  EXPECT_FALSE(index.HasRoomFor(16));
  index.Reset(0);
  EXPECT_TRUE(index.HasRoomFor(7));
  EXPECT_EQ(Filed(index, 7), std::vector<uint32_t>{});
}

TEST(NameIndexTest, UpperHashesAndEqualityIgnoreTheCaseOfAToZOnly) {
  EXPECT_EQ(HashUpper("Song.dat"), HashUpper("SONG.DAT"));
  EXPECT_EQ(HashUpper("SONG.DAT"), HashBytes("SONG.DAT"));
  EXPECT_NE(HashBytes("Song.dat"), HashBytes("SONG.DAT"));
  EXPECT_NE(HashUpper("\x84"), HashUpper("\x8E"));
  EXPECT_TRUE(EqualUpper("Song.dat", "SONG.DAT"));
  EXPECT_FALSE(EqualUpper("\x84", "\x8E"));
  EXPECT_FALSE(EqualUpper("ab", "abc"));
  EXPECT_FALSE(EqualUpper("[", "{"));
  // Names of every size around the eight bytes hashed at a time; bytes
  // from 128 up whose lower seven bits are a letter stay as they are.
  const std::string lower = "download nummer 12 von irgendwem.dat";
  const std::string upper = "DOWNLOAD NUMMER 12 VON IRGENDWEM.DAT";
  for (size_t size = 0; size <= lower.size(); ++size) {
    EXPECT_EQ(HashUpper(lower.substr(0, size)), HashBytes(upper.substr(0, size))) << size;
    EXPECT_TRUE(EqualUpper(lower.substr(0, size), upper.substr(0, size))) << size;
    if (size > 0) {
      std::string other = upper.substr(0, size);
      other.back() = '#';
      EXPECT_FALSE(EqualUpper(lower.substr(0, size), other)) << size;
      EXPECT_NE(HashBytes(lower.substr(0, size)), HashBytes(lower.substr(0, size - 1))) << size;
    }
  }
  EXPECT_NE(HashUpper("\xE1\xFA"), HashUpper("\xC1\xDA"));
  EXPECT_FALSE(EqualUpper("\xE1\xFA", "\xC1\xDA"));
  // These characters pair up 0x20 apart like the two cases of a letter, but lie just outside A-Z
  // and a-z.
  EXPECT_FALSE(EqualUpper("@[`{", "`{@["));
  EXPECT_NE(HashUpper("@[`{"), HashUpper("`{@["));
}

}  // namespace

}  // namespace folder_cache
