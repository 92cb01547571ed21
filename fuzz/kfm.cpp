// The KFM reader over any bytes: a ParseError or a whole animation set whose sequences are found by id and
// whose runs all lie in their pools.
#include "nif/kfm.hpp"

#include "assets/binary_reader.hpp"
#include "fuzz_support.hpp"

using vrn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vrn::nif::Kfm kfm;
    // Only a ParseError counts as a refusal; any other exception leaves the target and fails the
    // run.
    try {
        kfm = vrn::nif::parseKfm(data, size);
    } catch (const vrn::assets::ParseError& e) {
        // The offset may equal the size, which is the position just past the last byte.
        check(e.offset <= size, "an error's offset lies inside the input");
        return 0;
    }
    for (const auto& sequence : kfm.sequences) {
        const auto* found = kfm.findSequence(sequence.id);
        // Ids may repeat, so the result may be an earlier element but never a later one: with two
        // sequences of id 7, both lookups must give the first.
        check(found != nullptr && found->id == sequence.id && found <= &sequence,
              "a sequence's id finds the first sequence with that id");
        const auto transitions = kfm.transitions(sequence);
        check(transitions.size() == sequence.transitions.count, "a sequence's transitions lie in their pool");
        for (const auto& transition : transitions) {
            // The runs are compared with their recorded counts before the pairs are walked, so a
            // shortened run fails here rather than passing with fewer pairs looked at.
            check(kfm.blendPairs(transition).size() == transition.blendPairs.count &&
                      kfm.chain(transition).size() == transition.chain.count,
                  "a transition's blend pairs and chain lie in their pools");
            for (const auto& pair : kfm.blendPairs(transition))
                check(kfm.text(pair.startKey).size() == pair.startKey.count &&
                          kfm.text(pair.targetKey).size() == pair.targetKey.count,
                      "a blend pair's keys lie in the text pool");
        }
    }
    return 0;
}
