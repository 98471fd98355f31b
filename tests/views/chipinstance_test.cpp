// A solution's thread buffers, the 3-D view's among them.
#include "clusterfixture.h"
#include "model/distance/g2obuff.h"

namespace {

// Takes one block of thread data through its life: newthreaddata creates it without buffers,
// allocthreaddata sizes them for the loaded genes, freethreaddata releases them and nulls their
// pointers while the block itself stays, and deletethreaddata ends it.
class ThreadBuffers : public ClusterTest {};

TEST_F(ThreadBuffers, SizedFreedAndSizedAgain)
{
    load(clustereddata(1000, 3, 4, 1), 4);
    threaddatatype* base = nullptr;
    ASSERT_TRUE(inst().newthreaddata(&base));
    chipthreaddata* td = static_cast<chipthreaddata*>(base);
    EXPECT_EQ(td->ownerID, 0xFFFFFFFFu);
    inst().freethreaddata(td);  // nothing to release yet
    EXPECT_EQ(td->objbuff1, nullptr);
    // The second round shows that a freed block can be sized again, to the same sizes.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(inst().allocthreaddata(td));
        ASSERT_NE(td->g2o, nullptr);
        EXPECT_EQ(td->g2o->size, 1000u);
        EXPECT_EQ(td->g2o->poolsize, sizeofgrp2objbuffer);
        EXPECT_EQ(td->genes, 1000u);
        EXPECT_NE(td->zbuffpts2, nullptr);
        EXPECT_NE(td->meanbuff2->counts, nullptr);
        EXPECT_EQ(td->meanbuff2->extra1, nullptr);
        inst().freethreaddata(td);
        EXPECT_EQ(td->g2o, nullptr);
        EXPECT_EQ(td->objbuff1, nullptr);
        EXPECT_EQ(td->wordscratch1, nullptr);
    }
    inst().deletethreaddata(td);
}

} // namespace
