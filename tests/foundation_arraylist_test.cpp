// Tests of the block chain container: growth, lookup, removal and slot reuse.
#include <gtest/gtest.h>

#include <vector>

#include "trel/trelArrayList.h"

namespace {

// Per-block element counts, first block first.
std::vector<int> blockCounts(ArrayList *list) {
  std::vector<int> counts;
  // The walk takes in blocks that hold nothing, so an emptied block shows up as a 0 instead of
  // vanishing from the result.
  for (ArrayList *b = list; b; b = b->next) {
    counts.push_back(b->curEles);
  }
  return counts;
}

// The result is dereferenced unchecked, so index must be below the list's length; at the length
// the lookup gives null.
int intAt(ArrayList *list, int index) {
  return *(int *)arrayListDataPointer(list, index);
}

// The list of the usual example: 25 ints 0..24 in blocks of 10.
class IntList25 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Blocks of 10 four-byte elements: 25 values fill two blocks and leave 5 in a third.
    list = initArrayList(10, 4, 10);
    for (int i = 0; i < 25; i++) {
      // The list copies the four bytes, so passing the address of the changing loop counter is
      // fine.
      arrayListAddEnd(list, &i);
    }
  }
  void TearDown() override { freeArrayList(list); }
  ArrayList *list = nullptr;
};

TEST_F(IntList25, GrowsByEqualBlocksAndKeepsTheirShape) {
  EXPECT_EQ(blockCounts(list), (std::vector<int>{10, 10, 5}));
  EXPECT_EQ(arrayListGetLength(list), 25);
  for (ArrayList *b = list; b; b = b->next) {
    EXPECT_EQ(b->maxEles, 10);
    EXPECT_EQ(b->eleSize, 4);
    EXPECT_EQ(b->overflow, 10);
  }
  ArrayList *third = list->next->next;
  // Index 24 passes the 10 + 10 elements of the first two blocks, which leaves slot 4 of the
  // third, 16 bytes into its data.
  EXPECT_EQ(arrayListDataPointer(list, 24), arrayListData(third) + 4 * 4);
  EXPECT_EQ(ArrayListElePtr(list, 24), arrayListDataPointer(list, 24));
  // The elements start directly behind the block's header, in the same allocation.
  EXPECT_EQ((char *)arrayListData(list), (char *)(list + 1));
  for (int i = 0; i < 25; i++) {
    EXPECT_EQ(intAt(list, i), i);
  }
}

TEST_F(IntList25, IndexAtLengthIsOutside) {
  EXPECT_EQ(arrayListDataPointer(list, 25), nullptr);
  EXPECT_EQ(ArrayListElePtr(list, 25), nullptr);
  EXPECT_EQ(arrayListGetPointer(list, 25), nullptr);
  arrayListRemove(list, 25);
  EXPECT_EQ(blockCounts(list), (std::vector<int>{10, 10, 5}));
  EXPECT_EQ(intAt(list, 24), 24);
}

TEST_F(IntList25, RemoveShiftsOnlyWithinItsBlock) {
  arrayListRemove(list, 3);
  EXPECT_EQ(blockCounts(list), (std::vector<int>{9, 10, 5}));
  EXPECT_EQ(intAt(list, 2), 2);
  EXPECT_EQ(intAt(list, 3), 4);
  EXPECT_EQ(intAt(list, 8), 9);
  // Lookup goes by each block's current count, not its capacity: with 9 left in the first block,
  // index 9 already belongs to the second.
  EXPECT_EQ(arrayListDataPointer(list, 9), arrayListData(list->next));  // slot 0 of block 2
  EXPECT_EQ(intAt(list, 9), 10);
}

TEST_F(IntList25, GetNextFillsTheFirstGapButAddEndAppends) {
  arrayListRemove(list, 3);
  int *slot = (int *)arrayListGetNext(list);
  // The first block holds 9 of 10, so the slot handed out is its slot 9, at byte 36.
  EXPECT_EQ((char *)slot, arrayListData(list) + 9 * 4);
  *slot = 100;
  // Handing out the slot already counts it, so the length is back from 24 to 25 without a separate
  // add.
  EXPECT_EQ(arrayListGetLength(list), 25);
  EXPECT_EQ(intAt(list, 9), 100);
  EXPECT_EQ(intAt(list, 10), 10);

  // The first block is full again, so this removal reopens a gap that the append below must leave
  // alone.
  arrayListRemove(list, 3);
  int v = 200;
  arrayListAddEnd(list, &v);
  EXPECT_EQ(blockCounts(list), (std::vector<int>{9, 10, 6}));
  EXPECT_EQ(intAt(list, 24), 200);
  EXPECT_EQ(arrayListDataPointer(list, 24), arrayListData(list->next->next) + 5 * 4);
}

TEST_F(IntList25, EmptiedBlockStaysAndIsPassedOver) {
  for (int i = 0; i < 10; i++) {
    // Each removal shifts the rest of the block down, so index 0 meets the values 0 to 9 in turn;
    // an eleventh pass would take 10 from the second block.
    arrayListRemove(list, 0);
  }
  EXPECT_EQ(blockCounts(list), (std::vector<int>{0, 10, 5}));
  EXPECT_EQ(arrayListDataPointer(list, 0), arrayListData(list->next));
  EXPECT_EQ(intAt(list, 0), 10);
  // A scan handed a later block addresses that block's slots.
  EXPECT_EQ(*(int *)arrayListDataPointer(list->next->next, 0), 20);
}

TEST_F(IntList25, AddressesStayPutWhileGrowing) {
  void *first = arrayListDataPointer(list, 0);
  void *last = arrayListDataPointer(list, 24);
  // Growth links new blocks and never moves old ones, so element pointers held by callers survive
  // appends.
  for (int i = 25; i < 1000; i++) {
    arrayListAddEnd(list, &i);
  }
  EXPECT_EQ(arrayListDataPointer(list, 0), first);
  EXPECT_EQ(arrayListDataPointer(list, 24), last);
  EXPECT_EQ(arrayListGetLength(list), 1000);
  EXPECT_EQ(intAt(list, 999), 999);
}

TEST(ArrayListGetNext, ChainsWhenEveryBlockIsFull) {
  ArrayList *list = initArrayList(2, 4, 0);
  for (int i = 0; i < 4; i++) {
    *(int *)arrayListGetNext(list) = i;
  }
  EXPECT_EQ(blockCounts(list), (std::vector<int>{2, 2}));
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(intAt(list, i), i);
  }
  freeArrayList(list);
}

TEST(ArrayListPointers, StoreAndReturnThePointerValue) {
  ArrayList *list = initArrayList(3, (int)sizeof(void *), 0);
  int things[7] = {0};
  for (int i = 0; i < 7; i++) {
    // The element stored is the pointer itself, so reading it back gives the address of things[i],
    // not of a slot in the list.
    arrayListAddEndPointer(list, &things[i]);
  }
  EXPECT_EQ(blockCounts(list), (std::vector<int>{3, 3, 1}));
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(arrayListGetPointer(list, i), &things[i]);
  }
  EXPECT_EQ(arrayListGetPointer(list, 7), nullptr);
  freeArrayList(list);  // frees the blocks only; things[] is not touched
}

TEST(ArrayListNull, LengthAndFreeAcceptNull) {
  EXPECT_EQ(arrayListGetLength(nullptr), 0);
  freeArrayList(nullptr);
}

TEST(ArrayListStorage, LargeElementsAreCopiedWhole) {
  struct Rec {
    double d;
    char name[13];
  };
  ArrayList *list = initArrayList(4, (int)sizeof(Rec), 0);
  for (int i = 0; i < 9; i++) {
    Rec r = {i * 0.5, "rec"};
    // This overwrites the terminator of "rec", but the initializer zeroed the rest of the array,
    // so the name still ends properly: "reca" for i = 0, "reci" for i = 8.
    r.name[3] = (char)('a' + i);
    arrayListAddEnd(list, &r);
  }
  for (int i = 0; i < 9; i++) {
    Rec *r = (Rec *)arrayListDataPointer(list, i);
    // Elements lie sizeof(Rec) apart, a multiple of the alignment, so this holds for a whole block
    // once its data start is aligned for double.
    EXPECT_EQ((uintptr_t)r % alignof(double), 0u);
    EXPECT_EQ(r->d, i * 0.5);
    EXPECT_EQ(r->name[3], 'a' + i);
  }
  freeArrayList(list);
}

TEST(ArrayListDeath, ImpossibleShapeEndsTheProcess) {
  // The statement runs in a child process, which must end through an exit with code 1; a crash or
  // a normal return fails the test.
  EXPECT_EXIT(initArrayList(0, 4, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(initArrayList(10, -4, 0), ::testing::ExitedWithCode(1), "");
}

}  // namespace
