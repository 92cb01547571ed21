#include "kfm_writer.hpp"

namespace vrn::nifwriter {

Bytes KfmFile::bytes() const
{
    Out o(0);
    const std::string line = ";Gamebryo KFM File Version " + version;
    o.bytes.insert(o.bytes.end(), line.begin(), line.end());
    o.u8('\n');
    const bool named = version == "1.2.4b";
    if (version == "2.0.0.0b")
        o.u8(1); // binary marker
    o.str(modelPath);
    o.str(modelRoot);
    o.u32(0);
    o.u32(0);
    o.f32(defaultSync);
    o.f32(defaultNonSync);
    o.u32(sequenceCount.value_or(uint32_t(sequences.size())));
    for (const auto& s : sequences) {
        o.u32(s.id);
        if (named)
            o.str(s.name);
        o.str(s.kfFile);
        o.u32(s.index);
        o.u32(uint32_t(s.transitions.size()));
        for (const auto& t : s.transitions) {
            o.u32(t.destination);
            o.u32(t.type);
            // Types from 4 up end after the type word, so their duration, blend pairs and chain
            // are dropped even when filled in.
            if (t.type >= 4)
                continue;
            o.f32(t.duration);
            o.u32(uint32_t(t.blendPairs.size()));
            for (const auto& [start, target] : t.blendPairs) {
                o.str(start);
                o.str(target);
            }
            o.u32(uint32_t(t.chain.size()));
            for (const auto& [id, duration] : t.chain) {
                o.u32(id);
                o.f32(duration);
            }
        }
    }
    if (finalWord)
        o.u32(0);
    o.raw(trailing);
    return o.bytes;
}

} // namespace vrn::nifwriter
