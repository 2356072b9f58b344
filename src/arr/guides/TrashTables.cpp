#include "arr/guides/TrashTables.h"

#include <QStringView>

namespace kivora {
namespace {

struct TrashRow
{
    QStringView name;
    QStringView id;
    int score;
};

// The ids are the guide's own identifiers of these formats; the scores are the defaults the
// application gives them when a guide profile does not name them.
// Radarr: 79 formats.
constexpr TrashRow radarrRows[] = {
    {u"HD Bluray Tier 01", u"ed27ebfef2f323e964fb1f61391bcb35", 1800},
    {u"HD Bluray Tier 02", u"c20c8647f2746a1f4c4262b0fbbeeeae", 1750},
    {u"HD Bluray Tier 03", u"5608c71bcebba0a5e666223bae8c9227", 1700},
    {u"UHD Bluray Tier 01", u"4d74ac4c4db0b64bff6ce0cffef99bf0", 1800},
    {u"UHD Bluray Tier 02", u"a58f517a70193f8e578056642178419d", 1750},
    {u"UHD Bluray Tier 03", u"e71939fae578037e7aed3ee219bbe7c1", 1700},
    {u"Remux Tier 01", u"3a3ff47579026e76d6504ebea39390de", 1950},
    {u"Remux Tier 02", u"9f98181fe5a3fbeb0cc29340da2a468a", 1900},
    {u"Remux Tier 03", u"8baaf0b3142bf4d94c42a724f034e27a", 1850},
    {u"WEB Tier 01", u"c20f169ef63c5f40c2def54abaf4438e", 1700},
    {u"WEB Tier 02", u"403816d65392c79236dcb6dd591aeda4", 1650},
    {u"WEB Tier 03", u"af94e0fe497124d1f9ce732069ec8c3b", 1600},
    {u"Repack/Proper", u"e7718d7a3ce595f289bfee26adc178f5", 5},
    {u"Repack2", u"ae43b294509409a6a13919dedd4764c4", 6},
    {u"Repack3", u"5caaaa1c08c1742aa4342d8c4cc463f2", 7},
    {u"BR-DISK", u"ed38b889b31be83fda192888e2286d83", -10000},
    {u"Generated Dynamic HDR", u"e6886871085226c3da1830830146846c", -10000},
    {u"LQ", u"90a6f9a284dff5103f6346090e6280c8", -10000},
    {u"LQ (Release Title)", u"e204b80c87be9497a8a6eaff48f72905", -10000},
    {u"x265 (HD)", u"dc98083864ea246d05a42df0d05f81cc", -10000},
    {u"3D", u"b8cd450cbfa689c0259a01d9e29ba3d6", -10000},
    {u"Extras", u"0a3f082873eb454bde444150b70253cc", -10000},
    {u"Sing-Along Versions", u"712d74cd88bceb883ee32f773656b1f5", -10000},
    {u"AV1", u"cae4ca30163749b891686f95532519bd", -10000},
    {u"Upscaled", u"bfd8eb01832d646a0a89c4deb46f8564", -10000},
    {u"HDR", u"493b6d1dbec3c3364c59d7607f7e3405", 500},
    {u"DV Boost", u"b337d6812e06c200ec9a2d3cfa9d20a7", 1000},
    {u"HDR10+ Boost", u"caa37d0df9c348912df1fb1d88f9273a", 100},
    {u"DV (w/o HDR fallback)", u"923b6abef9b17f937fab56cfcf89e1f1", -10000},
    {u"AMZN", u"b3b3a6ac74ecbd56bcdbefa4799fb9df", 0},
    {u"ATV", u"df13ed57843877b21ad969184ab6888f", 0},
    {u"ATVP", u"40e9380490e748672c2522eaaeb692f7", 0},
    {u"BCORE", u"cc5e51a9e85a6296ceefe097a77f12f4", 15},
    {u"CRiT", u"16622a6911d1ab5d5b8b713d5b0036d4", 20},
    {u"DSNP", u"84272245b2988854bfb76a16e60baea5", 0},
    {u"HBO", u"509e5f41146e278f9eab1ddaceb34515", 0},
    {u"HMAX", u"5763d1b0ce84aff3b21038eea8e9b8ad", 0},
    {u"Hulu", u"526d445d4c16214309f0fd2b3be18a89", 0},
    {u"iT", u"e0ec9672be6cac914ffad34a6b077209", 0},
    {u"MAX", u"6a061313d22e51e0f25b7cd4dc065233", 0},
    {u"MA", u"2a6039655313bf5dab1e43523b62c374", 20},
    {u"NF", u"170b1d363bd8516fbf3a3eb05d4faff6", 0},
    {u"PMTP", u"e36a0ba1bc902b26ee40818a1d59b8bd", 0},
    {u"PCOK", u"c9fd353f8f5f1baf56dc601c4cb29920", 0},
    {u"PLAY", u"350e9170619683a55cb9191d0b1ababa", 0},
    {u"ROKU", u"44c2b54d7c81c1a442a8b2cabeaef54f", 0},
    {u"STAN", u"c2863d2a50c9acad1fb50e53ece60817", 0},
    {u"Bad Dual Groups", u"b6832f586342ef70d9c128d40c07b872", -10000},
    {u"Black and White Editions", u"cc444569854e9de0b084ab2b8b1532b2", -10000},
    {u"No-RlsGroup", u"ae9b7c9ebde1f3bd336a8cbd1ec4c5e5", -10000},
    {u"Obfuscated", u"7357cf5161efbf8c4d5d0c30b4815ee2", -10000},
    {u"Retags", u"5c44f52a8714fdd79bb4d98e2673be1f", -10000},
    {u"Scene", u"f537cf427b64c38c8e36298f657e4828", 0},
    {u"SDR", u"9c38ebb7384dada637be8899efa68e6f", -10000},
    {u"SDR (no WEBDL)", u"25c12f78430a3a23413652cbd1d48d77", -10000},
    {u"x265 (no HDR/DV)", u"839bea857ed2c0a8e084f3cbdbd65ecb", -10000},
    {u"Remaster", u"570bc9ebecd92723d2d21500f4be314c", 25},
    {u"4K Remaster", u"eca37840c13c6ef2dd0262b141a5482f", 25},
    {u"Criterion Collection", u"e0c07d59beb37348e975a930d5e50319", 25},
    {u"Masters of Cinema", u"9d27d9d2181838f76dee150882bdc58c", 25},
    {u"Vinegar Syndrome", u"db9b4c4b53d312a3ca5f1378f6440fc9", 25},
    {u"Special Edition", u"957d0f44b592285f26449575e8b1167e", 125},
    {u"IMAX", u"eecf3a857724171f968a66cb5719e152", 800},
    {u"IMAX Enhanced", u"9f6cbff8cfe4ebbc1bde14c7b7bec0de", 800},
    {u"Hybrid", u"0f12c086e289cf966fa5948eac571f44", 100},
    {u"TrueHD ATMOS", u"496f355514737f7d83bf7aa4d24f8169", 5000},
    {u"DTS X", u"2f22d89048b01681dde8afe203bf2e95", 4500},
    {u"ATMOS (undefined)", u"417804f7f2c4308c1f4c5d380d4c4475", 3000},
    {u"DD+ ATMOS", u"1af239278386be2919e1bcee0bde047e", 3000},
    {u"TrueHD", u"3cafb66171b47f226146a0770576870f", 2750},
    {u"DTS-HD MA", u"dcf3ec6938fa32445f590a4da84256cd", 2500},
    {u"FLAC", u"a570d4a0e56a2874b64e5bfa55202a1b", 2250},
    {u"PCM", u"e7c2fcae07cbada050a0af3357491d7b", 2250},
    {u"DTS-HD HRA", u"8e109e50e0a0b83a5098b056e13bf6db", 2000},
    {u"DD+", u"185f1dd7264c4562b9022d963ac37424", 1750},
    {u"DTS-ES", u"f9f847ac70a0af62ea4a08280b859636", 1500},
    {u"DTS", u"1c1a4c5e823891c75bc50380a6866f73", 1250},
    {u"AAC", u"240770601cc226190c367ef59aba7463", 1000},
    {u"DD", u"c2998bd0d90ed5621d8df281e839436e", 750},
};

// Sonarr: 109 formats.
constexpr TrashRow sonarrRows[] = {
    {u"BR-DISK", u"85c61753df5da1fb2aab6f2a47426b09", -10000},
    {u"LQ", u"9c11cd3f07101cdba90a2d81cf0e56b4", -10000},
    {u"LQ (Release Title)", u"e2315f990da2e2cbfc9fa5b7a6fcfe48", -10000},
    {u"x265 (HD)", u"47435ece6b99a0b477caf360e79ba0bb", -10000},
    {u"Extras", u"fbcb31d8dabd2a319072b84fc0b7249c", -10000},
    {u"AV1", u"15a05bc7c1a36e2b57fd628f8977e2fc", -10000},
    {u"Repack/Proper", u"ec8fa7296b64e8cd390a1600981f3923", 5},
    {u"Repack2", u"eb3d5cc0a2be0db205fb823640db6a3c", 6},
    {u"Repack3", u"44e7c4de10ae50265753082e5dc76047", 7},
    {u"AMZN", u"d660701077794679fd59e8bdf4ce3a29", 75},
    {u"ATVP", u"f67c9ca88f463a48346062e8ad07713f", 75},
    {u"ATV", u"d9e511921c8cedc7282e291b0209cdc5", 0},
    {u"CC", u"77a7b25585c18af08f60b1547bb9b4fb", 75},
    {u"DCU", u"36b72f59f4ea20aad9316f475f2d9fbb", 75},
    {u"DSNP", u"89358767a60cc28783cdc3d0be9388a4", 75},
    {u"HMAX", u"a880d6abc21e7c16884f3ae393f84179", 75},
    {u"HBO", u"7a235133c87f7da4c8cccceca7e3c7a6", 75},
    {u"HULU", u"f6cce30f1733d5c8194222a7507909bb", 75},
    {u"iT", u"0ac24a2a68a9700bcb7eeca8e5cd644c", 75},
    {u"MAX", u"81d1fbf600e2540cee87f3a23f9d3c1c", 75},
    {u"NF", u"d34870697c9db575f17700212167be23", 75},
    {u"PMTP", u"c67a75ae4a1715f2bb4d492755ba4195", 75},
    {u"PCOK", u"1656adc6d7bb2c8cca6acfb6592db421", 75},
    {u"PLAY", u"6eb71887a8db6e783dd398446eb0e65d", 75},
    {u"SHO", u"ae58039e1319178e6be73caab5c42166", 75},
    {u"STAN", u"1efe8da11bfd74fbbcd4d8117ddb9213", 75},
    {u"SYFY", u"9623c5c9cac8e939c1b9aedd32f640bf", 75},
    {u"ALL4", u"fcc09418f67ccaddcf3b641a22c5cfd7", 0},
    {u"4OD", u"bbcaf03147de0f73be2be4a9078dfa03", 0},
    {u"AUBC", u"e6e299075e22ac8f541f722254c8350a", 0},
    {u"CBC", u"defb0b4c8b3f6a15927c0f14c6e69c94", 0},
    {u"CRAV", u"4e9a630db98d5391aec1368a0256e2fe", 0},
    {u"FLUX", u"5d9fd1b1e06cd8a475462f40214b7df6", 0},
    {u"FOD", u"7be9c0572d8cd4f81785dacf7e85985e", 0},
    {u"DSCP", u"dc5f2bb0e0262155b5fedd0f6c5d2b55", 0},
    {u"HD Streaming Boost", u"218e93e5702f44a68ad9e3c6ba87d2f0", 75},
    {u"UHD Streaming Boost", u"43b3cf48cb385cd3eac608ee6bca7f09", 75},
    {u"WEB Tier 01", u"e6258996055b9fbab7e9cb2f75819294", 1700},
    {u"WEB Tier 02", u"58790d4e2fdcd9733aa7ae68ba2bb503", 1650},
    {u"WEB Tier 03", u"d84935abd3f8556dcd51d4f27e22d0a6", 1600},
    {u"WEB Scene", u"d0c516558625b04b363fa6c5c2c7cfd4", 1600},
    {u"Bad Dual Groups", u"32b367365729d530ca1c124a0b180c64", -10000},
    {u"No-RlsGroup", u"82d40da2bc6923f41e14394075dd4b03", -10000},
    {u"Obfuscated", u"e1a997ddb54e3ecbfe06341ad323c458", -10000},
    {u"Retags", u"06d66ab109d4d2eddb2794d21526d140", -10000},
    {u"Scene", u"1b3994c551cbb92a2c781af061f4ab44", 0},
    {u"HDR", u"505d871304820ba7106b693be6fe4a9e", 500},
    {u"DV Boost", u"7c3a61a9c6cb04f52f1544be6d44a026", 1000},
    {u"HDR10+ Boost", u"0c4b99df9206d2cfac3c05ab897dd62a", 100},
    {u"DV (w/o HDR fallback)", u"9b27ab6498ec0f31a3353992e19434ca", -10000},
    {u"SDR", u"2016d1676f5ee13a5b7257ff86ac9a93", -10000},
    {u"SDR (no WEBDL)", u"83304f261cf516bb208c18c54c0adf97", -10000},
    {u"x265 (no HDR/DV)", u"9b64dff695c2115facf1b6ea59c9bd07", -10000},
    {u"Anime BD Tier 01", u"949c16fe0a8147f50ba82cc2df9411c9", 1400},
    {u"Anime BD Tier 02", u"ed7f1e315e000aef424a58517fa48727", 1300},
    {u"Anime BD Tier 03", u"096e406c92baa713da4a72d88030b815", 1200},
    {u"Anime BD Tier 04", u"30feba9da3030c5ed1e0f7d610bcadc4", 1100},
    {u"Anime BD Tier 05", u"545a76b14ddc349b8b185a6344e28b04", 1000},
    {u"Anime BD Tier 06", u"25d2afecab632b1582eaf03b63055f72", 900},
    {u"Anime BD Tier 07", u"0329044e3d9137b08502a9f84a7e58db", 800},
    {u"Anime BD Tier 08", u"c81bbfb47fed3d5a3ad027d077f889de", 700},
    {u"Anime Web Tier 01", u"e0014372773c8f0e1bef8824f00c7dc4", 600},
    {u"Anime Web Tier 02", u"19180499de5ef2b84b6ec59aae444696", 500},
    {u"Anime Web Tier 03", u"c27f2ae6a4e82373b0f1da094e2489ad", 400},
    {u"Anime Web Tier 04", u"4fd5528a3a8024e6b49f9c67053ea5f3", 300},
    {u"Anime Web Tier 05", u"29c2a13d091144f63307e4a8ce963a39", 200},
    {u"Anime Web Tier 06", u"dc262f88d74c651b12e9d90b39f6c753", 100},
    {u"Remux Tier 01", u"9965a052eb87b0d10313b1cea89eb451", 975},
    {u"Remux Tier 02", u"8a1d0c3d7497e741736761a1da866a2e", 950},
    {u"Anime Raws", u"b4a1b3d705159cdca36d71e57ca86871", -10000},
    {u"Anime LQ Groups", u"e3515e519f3b1360cbfc17651944354c", -10000},
    {u"Anime Dual Audio", u"418f50b10f1907201b6cfdf881f467b7", 0},
    {u"Dubs Only", u"9c14d194486c4014d422adc64092d794", -10000},
    {u"Uncensored", u"026d5aadd1a6b4e550b134cb6c72b3ca", 0},
    {u"10bit", u"b2550eb333d27b75833e25b8c2557b38", 0},
    {u"CR", u"3e0b26604165f463f3e8e192261e7284", 6},
    {u"VRV", u"44a8ee6403071dd7b8a3a8dd3fe8cb20", 3},
    {u"FUNi", u"1284d18e693de8efe0fe7d6b3e0b9170", 2},
    {u"ABEMA", u"a370d974bc7b80374de1d9ba7519760b", 1},
    {u"ADN", u"d54cd2bf1326287275b56bccedb72ee2", 1},
    {u"B-Global", u"7dd31f3dee6d2ef8eeaa156e23c3857e", 0},
    {u"Bilibili", u"4c67ff059210182b59cdd41697b8cb08", 0},
    {u"HIDIVE", u"570b03b3145a25011bf073274a407259", 0},
    {u"v0", u"d2d7b8a9d39413da5f44054080e028a3", -51},
    {u"v1", u"273bd326df95955e1b6c26527d1df89b", 1},
    {u"v2", u"228b8ee9aa0a609463efca874524a6b8", 2},
    {u"v3", u"0e5833d3af2cc5fa96a0c29cd4477feb", 3},
    {u"v4", u"4fc15eeb8f2f9a749f918217d4234ad8", 4},
    {u"AAC", u"a50b8a0c62274a7c38b09a9619ba9d86", 0},
    {u"ATMOS (undefined)", u"b6fbafa7942952a13e17e2b1152b539a", 0},
    {u"DD", u"dbe00161b08a25ac6154c55f95e6318d", 0},
    {u"DD+", u"63487786a8b01b7f20dd2bc90dd4a477", 0},
    {u"DD+ ATMOS", u"4232a509ce60c4e208d13825b7c06264", 0},
    {u"DTS", u"5964f2a8b3be407d083498e4459d05d0", 0},
    {u"DTS-ES", u"c1a25cd67b5d2e08287c957b1eb903ec", 0},
    {u"DTS-HD HRA", u"cfa5fbd8f02a86fc55d8d223d06a5e1f", 0},
    {u"DTS-HD MA", u"c429417a57ea8c41d57e6990a8b0033f", 0},
    {u"DTS X", u"9d00418ba386a083fbf4d58235fc37ef", 0},
    {u"FLAC", u"851bd64e04c9374c51102be3dd9ae4cc", 0},
    {u"1.0 Mono", u"bd6dd5e043aa27ff4696a08d011c7d96", 0},
    {u"2.0 Stereo", u"834e534f103938853ffced4203b53e72", 0},
    {u"3.0 Sound", u"42cba7e38c7947a6d1d0a62580ee6d62", 0},
    {u"4.0 Sound", u"1895195e84767de180653914ce207245", 0},
    {u"5.1 Surround", u"3fbafa924f361e66fbc6187af82dfa85", 0},
    {u"6.1 Surround", u"9fb6d778592c293467437593ef394bf1", 0},
    {u"7.1 Surround", u"204c8c3e7315bb0ea81332774fa888d6", 0},
    {u"720p", u"c99279ee27a154c2f20d1d505cc99e25", 0},
    {u"1080p", u"290078c8b266272a5cc8e251b5e2eb0b", 0},
    {u"2160p", u"1bef6c151fa35093015b0bfef18279e5", 0},
};
template<qsizetype N>
QHash<QString, QString> idsOf(const TrashRow (&rows)[N])
{
    QHash<QString, QString> ids;
    for (const TrashRow &row : rows)
        ids.insert(row.name.toString(), row.id.toString());
    return ids;
}

template<qsizetype N>
QHash<QString, int> scoresOf(const TrashRow (&rows)[N])
{
    QHash<QString, int> scores;
    for (const TrashRow &row : rows)
        scores.insert(row.id.toString(), row.score);
    return scores;
}

} // namespace

const QHash<QString, QString> &builtInTrashIDs(TrashService service)
{
    static const QHash<QString, QString> radarr = idsOf(radarrRows);
    static const QHash<QString, QString> sonarr = idsOf(sonarrRows);
    return service == TrashService::radarr ? radarr : sonarr;
}

const QHash<QString, int> &builtInTrashScores(TrashService service)
{
    static const QHash<QString, int> radarr = scoresOf(radarrRows);
    static const QHash<QString, int> sonarr = scoresOf(sonarrRows);
    return service == TrashService::radarr ? radarr : sonarr;
}

} // namespace kivora
