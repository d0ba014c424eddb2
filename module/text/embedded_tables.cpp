/*
 * Pairs each of the three table texts that the build embeds with its length, so they can be parsed
 * without reading a file at run time.
 */
#include "module/text/embedded_tables.h"

#include "fontes/comum/dados_embutidos"

namespace lorvana {

EmbeddedText embedded_descriptions() {
    return {dados_embutidos::kDescricoesDic, dados_embutidos::kDescricoesDicLength};
}

EmbeddedText embedded_flags() {
    return {dados_embutidos::kBandeirasTxt, dados_embutidos::kBandeirasTxtLength};
}

EmbeddedText embedded_isolated() {
    return {dados_embutidos::kIsoladosTxt, dados_embutidos::kIsoladosTxtLength};
}

}  // namespace lorvana
