#include "scripts/daily/ninja_fragments_list.h"

namespace quillet {

const std::vector<SweepNinja>& sweep_ninjas() {
  static const std::vector<SweepNinja> list = {
      {"宁次[疾风传]", "ncjfz"},
      {"志乃[疾风传]", "znjfz"},
      {"我爱罗[少年篇]", "walsnp"},
      {"雏田[疾风传]", "ctjfz"},
      {"香燐", "xl"},
      {"鹿丸[少年篇]", "lwsnp"},
      {"宁次[少年篇]", "ncsnp"},
      {"天天[疾风传]", "ttjfz"},
      {"佐助[千鸟]", "zzqn"},
      {"志乃[少年篇]", "znsnp"},
      {"鸣人[螺旋丸]", "mrlxw"},
      {"佐助[少年篇]", "zzsnp"},
      {"勘九郎[少年篇]", "kjlsnp"},
      {"樱[疾风传]", "yjfz"},
      {"手鞠[少年篇]", "sjsnp"},
  };
  return list;
}

}  // namespace quillet
