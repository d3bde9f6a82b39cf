#include "DemoData.h"

#include <QHash>

namespace {

// One stone a line: English|Chinese|country|colour|synonyms (;)|code|region,
// under the category heading it belongs to.
const char kStones[] = R"(
#Granite
Absolute Black|印度黑|India|Black|Nero Assoluto;Jet Black||Karnataka
Black Galaxy|黑金沙|India|Black|Star Galaxy;Galaxy Black||Andhra Pradesh
Black Pearl|黑珍珠|India|Black|Nero Perla||Andhra Pradesh
Tan Brown|英国棕|India|Brown|English Brown;Sapphire Brown||Telangana
Kashmir White|克什米尔白|India|White|Kashmir Cream||Tamil Nadu
Kashmir Gold|克什米尔金|India|Gold|Cashmere Gold||Tamil Nadu
Colonial White|殖民白|India|White|Colonial Cream||Tamil Nadu
Imperial Red|印度红|India|Red|Lakha Red;Indian Red||Rajasthan
Ruby Red|红宝石|India|Red|Red Ruby||Rajasthan
Paradiso Classico|天堂紫|India|Multicolor|Paradiso Bash||Tamil Nadu
Multicolor Red|多彩红|India|Red|Indian Multicolor||Tamil Nadu
Steel Grey|钢灰|India|Grey|Silver Grey||Telangana
Madura Gold|马杜拉金|India|Gold|Madurai Gold||Tamil Nadu
River White|河流白|India|White|River Sand||Tamil Nadu
Ivory Brown|象牙棕|India|Brown|||Karnataka
Coffee Brown|咖啡棕|India|Brown|Coffee Bean||Karnataka
Astoria|阿斯托利亚|India|Beige|||Andhra Pradesh
Crystal Yellow|水晶黄|India|Yellow|||Karnataka
Cats Eye|猫眼|India|Black|Cat's Eye||Andhra Pradesh
Vizag Blue|维扎格蓝|India|Blue|||Andhra Pradesh
Moon White|月光白|India|White|||Tamil Nadu
Viscont White|维斯康白|India|White|Viskon White||Tamil Nadu
Lady Dream|梦幻女士|India|Multicolor|||Tamil Nadu
Ivory Fantasy|象牙幻彩|India|Beige|||Tamil Nadu
Juparana Colombo|哥伦布幻彩|India|Beige|Colombo Juparana||Tamil Nadu
Desert Brown|沙漠棕|India|Brown|||Andhra Pradesh
Tiger Skin|虎皮|India|Brown|Tiger Skin Red||Karnataka
Premium Black|优质黑|India|Black|Indian Premium Black||Karnataka
Alaska White|阿拉斯加白|Brazil|White|Alaska Grey||Espírito Santo
Typhoon Bordeaux|台风波尔多|Brazil|Red|Bordeaux River||Espírito Santo
Giallo Veneziano|威尼斯金|Brazil|Yellow|Venetian Gold||Espírito Santo
Giallo Ornamental|装饰黄|Brazil|Yellow|Amarello Ornamental||Espírito Santo
Santa Cecilia|圣塞西莉亚|Brazil|Gold|Santa Cecilia Gold||Espírito Santo
Verde Ubatuba|巴西绿|Brazil|Green|Uba Tuba;Verde Ubatuba Dark||São Paulo
Verde Butterfly|蝴蝶绿|Brazil|Green|Butterfly Green||Espírito Santo
Blue Bahia|巴西蓝|Brazil|Blue|Azul Bahia||Bahia
Juparana Persa|波斯幻彩|Brazil|Brown|||Espírito Santo
Delicatus White|幻彩白|Brazil|White|White Delicatus||Espírito Santo
Colonial Gold|殖民金|Brazil|Gold|||Espírito Santo
Verde Peacock|孔雀绿|Brazil|Green|Peacock Green||Minas Gerais
Sucuri|苏库里|Brazil|Multicolor|||Espírito Santo
Magma Gold|熔岩金|Brazil|Gold|||Minas Gerais
Black Forest|黑森林|Brazil|Black|||Minas Gerais
Via Lactea|银河白|Brazil|White|Milky Way||Espírito Santo
Cosmic Black|宇宙黑|Brazil|Black|Black Cosmic||Espírito Santo
Silver Cloud|银云|Brazil|Grey|||Espírito Santo
White Ice|白冰|Brazil|White|||Espírito Santo
New Venetian Gold|新威尼斯金|Brazil|Gold|||Espírito Santo
Bianco Antico|古典白|Brazil|White|||Espírito Santo
Golden Crystal|金晶|Brazil|Gold|||Espírito Santo
Titanium Black|钛黑|Brazil|Black|||Minas Gerais
Costa Esmeralda|翡翠海岸|Brazil|Green|||Minas Gerais
Verde San Francisco|旧金山绿|Brazil|Green|San Francisco Green||Espírito Santo
Rosa Iris|鸢尾红|Brazil|Pink|||Espírito Santo
Giallo California|加州金|Brazil|Yellow|||Espírito Santo
Kinawa Gold|金纳瓦|Brazil|Gold|||Espírito Santo
Golden Persa|金波斯|Brazil|Gold|||Espírito Santo
Crema Bordeaux|波尔多米黄|Brazil|Beige|||Espírito Santo
Verde Maritaca|马里塔卡绿|Brazil|Green|||Espírito Santo
Branco Siena|锡耶纳白|Brazil|White|||Espírito Santo
Golden Beach|金色海滩|Brazil|Gold|||Espírito Santo
Amarello Icarai|伊卡拉伊黄|Brazil|Yellow|||Espírito Santo
Baltic Brown|波罗的海棕|Finland|Brown|Ruskea Baltic||Ylämaa
Baltic Red|波罗的海红|Finland|Red|||Vehmaa
Carmen Red|卡门红|Finland|Red|||Vehmaa
Balmoral Red|巴尔莫勒尔红|Finland|Red|Balmoral Red Fine Grain||Vehmaa
Kuru Grey|库鲁灰|Finland|Grey|||Kuru
Porkkala Red|波尔卡拉红|Finland|Red|||Porkkala
Blue Pearl|蓝珍珠|Norway|Blue|Larvikite Blue Pearl;Labrador Blue Pearl||Larvik
Emerald Pearl|绿珍珠|Norway|Green|Larvikite Emerald Pearl||Larvik
Blue Eyes|蓝眼睛|Norway|Blue|Marina Pearl||Larvik
Rosa Beta|罗莎贝塔|Italy|Pink|Sardinia Pink||Sardinia
Bianco Sardo|撒丁白|Italy|White|Sardo White||Sardinia
Baveno Pink|巴韦诺粉|Italy|Pink|Rosa Baveno||Piedmont
Montorfano White|蒙托尔法诺白|Italy|White|Bianco Montorfano||Piedmont
Serizzo|塞里佐|Italy|Grey|Serizzo Antigorio||Piedmont
Beola Bianca|贝奥拉白|Italy|White|||Piedmont
Luserna Stone|卢塞尔纳石|Italy|Grey|Pietra di Luserna||Piedmont
Ghiandone|吉安多内|Italy|Grey|||Lombardy
Rosa Porrino|波里诺红|Spain|Pink|Rosa Porriño||Galicia
Gris Mondariz|蒙达里斯灰|Spain|Grey|||Galicia
Blanco Cristal|水晶白|Spain|White|||Galicia
Azul Platino|铂蓝|Spain|Grey|||Extremadura
Gris Quintana|金塔纳灰|Spain|Grey|||Extremadura
Amarelo Vila Real|维拉雷亚尔黄|Portugal|Yellow|||Vila Real
Flossenburg Grey|弗洛森堡灰|Germany|Grey|Flossenbürger||Bavaria
Kosseine Blue|克塞讷蓝|Germany|Blue|Kösseine||Bavaria
Cornish Granite|康沃尔花岗岩|United Kingdom|Grey|De Lank||Cornwall
Shap Pink|沙普粉|United Kingdom|Pink|||Cumbria
Rubislaw Grey|鲁比斯劳灰|United Kingdom|Grey|Aberdeen Granite||Aberdeen
Nordic Black|北欧黑|Sweden|Black|Swedish Black||Småland
Bohus Red|博胡斯红|Sweden|Red|||Bohuslän
Vanga Red|瓦加红|Sweden|Red|||Blekinge
Karelia Red|卡累利阿红|Russia|Red|||Karelia
Volga Blue|伏尔加蓝|Ukraine|Blue|Labradorite Volga Blue||Zhytomyr
Kapustinskiy|卡普斯金红|Ukraine|Red|||Kirovohrad
Shanxi Black|山西黑|China|Black|Absolute Black China;China Black|G1401|Shanxi
G603 Sesame White|芝麻白|China|Grey|Padang White;Bianco Sardo China|G603|Fujian
G654 Padang Dark|芝麻黑|China|Grey|Impala Black China;Sesame Black|G654|Fujian
G664 Luoyuan Red|罗源红|China|Pink|Misty Brown;Bainbrook Brown|G664|Fujian
G682 Rusty Yellow|黄锈石|China|Yellow|Sunset Gold;Giallo Fantasia|G682|Fujian
G687 Peach Red|桃花红|China|Red|Peach Blossom Red|G687|Fujian
G623 Haicang White|海沧白|China|Grey|Rosa Beta China|G623|Fujian
G602 Sesame Grey|芝麻灰|China|Grey|Bianco Crystal China|G602|Fujian
G640 Nanan White|南安白麻|China|White|Bianco Crystal|G640|Fujian
G655 Quanzhou White|泉州白|China|White|Hazel White|G655|Fujian
G681 Shrimp Red|虾红|China|Pink|Rosa Porrino China|G681|Fujian
G635 Anxi Red|安溪红|China|Pink||G635|Fujian
G684 Fuding Black|福鼎黑|China|Black|Black Pearl China|G684|Fujian
G612 Zhangpu Green|漳浦绿|China|Green|Olive Green|G612|Fujian
G648 Zhangpu Red|漳浦红|China|Red||G648|Fujian
G696 Yongding Red|永定红|China|Pink||G696|Fujian
G562 Maple Red|枫叶红|China|Red|Cen Red;Cenxi Red|G562|Guangxi
G439 Big Flower White|大花白|China|White|Big White Flower|G439|Hubei
G341 Shandong Grey|山东灰|China|Grey||G341|Shandong
G350 Shandong Rusty|山东锈石|China|Yellow|Golden Leaf|G350|Shandong
Shidao Red|石岛红|China|Red||G3786|Shandong
Wulian Red|五莲红|China|Red||G3768|Shandong
Wulian Flower|五莲花|China|Grey||G3765|Shandong
Jinan Green|济南青|China|Black|Jinan Black;Ji Nan Qing|G3701|Shandong
Sakura Red|樱花红|China|Pink|Cherry Blossom Red|G3767|Shandong
General Red|将军红|China|Red||G3771|Shandong
Taishan Red|泰山红|China|Red||G3703|Shandong
Pearl Flower|珍珠花|China|Grey||G3755|Shandong
Shandong White|山东白麻|China|White||G3761|Shandong
Golden Sesame|黄金麻|China|Yellow|Yellow Sesame|G3787|Shandong
Inner Mongolia Black|内蒙黑|China|Black|Mongolia Black|G1501|Inner Mongolia
Fengzhen Black|丰镇黑|China|Black||G1502|Inner Mongolia
Inner Mongolia Red|内蒙红|China|Red||G1511|Inner Mongolia
Hebei Black|河北黑|China|Black||G1301|Hebei
Tianshan Red|天山红|China|Red||G6501|Xinjiang
Tianshan Blue|天山蓝|China|Blue||G6502|Xinjiang
Xinjiang Red|新疆红|China|Red||G6505|Xinjiang
Sanbao Red|三宝红|China|Red||G4502|Guangxi
Guifei Red|贵妃红|China|Red||G4505|Guangxi
Wannianqing|万年青|China|Green|Evergreen|G4101|Henan
Forest Green|森林绿|China|Green||G4102|Henan
Leopard Skin|豹皮花|China|Multicolor||G3601|Jiangxi
Pearl White|珍珠白|China|White||G3602|Jiangxi
Pear Flower White|梨花白|China|White||G3505|Fujian
Sea Wave Flower|海浪花|China|Grey|Sea Wave White|G3506|Fujian
Tiger Skin Yellow|虎皮黄|China|Yellow||G3507|Fujian
Tiger Skin White|虎皮白|China|White||G3508|Fujian
Rose Red|玫瑰红|China|Red||G4401|Guangdong
Black and White Flower|黑白花|China|Grey||G4201|Hubei
Xili Red|西丽红|China|Red||G4301|Hunan
Hubei Sesame White|湖北芝麻白|China|Grey||G4202|Hubei
Tropic Brown|啡钻|Saudi Arabia|Brown|Tropical Brown;Coffee Diamond||Hail
Red Aswan|阿斯旺红|Egypt|Red|Aswan Red||Aswan
Gandola|甘多拉|Egypt|Grey|||Aswan
Rustenburg|鲁斯滕堡|South Africa|Grey|Impala;Impala Light||North West
Nero Impala|南非黑|South Africa|Black|Impala Dark||North West
African Red|非洲红|South Africa|Red|||Northern Cape
Zimbabwe Black|津巴布韦黑|Zimbabwe|Black|Nero Zimbabwe||Mutoko
Angola Black|安哥拉黑|Angola|Black|||Namibe
Madagascar Blue|马达加斯加蓝|Madagascar|Blue|Blue Bahia Madagascar||Ambatondrazaka
Cambrian Black|坎布里亚黑|Canada|Black|||Quebec
Stanstead Grey|斯坦斯特德灰|Canada|Grey|||Quebec
Barre Grey|巴雷灰|United States|Grey|||Vermont
Dakota Mahogany|达科他桃花心|United States|Red|Mahogany||South Dakota
Mesabi Black|梅萨比黑|United States|Black|||Minnesota
Harcourt Granite|哈考特花岗岩|Australia|Grey|||Victoria
Pocheon Granite|抱川石|South Korea|Grey|||Gyeonggi
Aji Stone|庵治石|Japan|Grey|Aji Granite||Kagawa
Inada Stone|稻田石|Japan|White|||Ibaraki
Vietnam Black|越南黑|Vietnam|Black|||Binh Dinh
Natanz Grey|纳坦兹灰|Iran|Grey|||Isfahan
#Marble
Carrara White|卡拉拉白|Italy|White|Bianco Carrara;Carrara C||Tuscany
Calacatta Gold|金卡拉卡塔|Italy|White|Calacatta Oro||Tuscany
Calacatta Borghini|卡拉卡塔伯吉尼|Italy|White|||Tuscany
Statuario|雕刻白|Italy|White|Statuario Venato||Tuscany
Arabescato Corchia|阿拉贝斯卡托|Italy|White|||Tuscany
Bianco Lasa|拉萨白|Italy|White|Lasa Marble||South Tyrol
Botticino Classico|波提契诺米黄|Italy|Beige|Botticino||Lombardy
Botticino Fiorito|金花米黄|Italy|Beige|||Lombardy
Breccia Oniciata|角砾玛瑙|Italy|Beige|||Lombardy
Rosso Verona|维罗纳红|Italy|Red|Verona Red||Veneto
Giallo Siena|锡耶纳黄|Italy|Yellow|||Tuscany
Nero Portoro|黑金花|Italy|Black|Portoro Gold||Liguria
Rosso Levanto|紫罗红|Italy|Red|Levanto Red||Liguria
Verde Alpi|阿尔卑斯绿|Italy|Green|Alpine Green||Aosta Valley
Verde Issorie|伊索里绿|Italy|Green|||Aosta Valley
Bardiglio|巴迪里奥灰|Italy|Grey|Bardiglio Nuvolato||Tuscany
Grigio Carnico|卡尼科灰|Italy|Grey|||Friuli
Perlato Sicilia|西西里米黄|Italy|Beige|Perlato di Sicilia||Sicily
Bianco Venatino|维纳提诺白|Italy|White|||Tuscany
Palissandro Classico|帕利桑德罗|Italy|Brown|Palissandro||Piedmont
Cipollino Ondulato|云多拉|Italy|Green|||Tuscany
Serpeggiante|意大利木纹|Italy|Grey|Italian Wood Vein||Lombardy
Bleu Turquin|蓝突尔坎|Italy|Grey|||Tuscany
Grigio Billiemi|比列米灰|Italy|Grey|||Sicily
Rosa Portogallo|葡萄牙粉|Portugal|Pink|Estremoz Pink||Alentejo
Estremoz|埃斯特雷莫斯|Portugal|White|Estremoz White||Alentejo
Rosa Aurora|极光粉|Portugal|Pink|||Alentejo
Crema Marfil|西班牙米黄|Spain|Beige|Marfil Classic||Alicante
Emperador Dark|深啡网|Spain|Brown|Marron Emperador||Murcia
Emperador Light|浅啡网|Spain|Brown|||Murcia
Nero Marquina|黑白根|Spain|Black|Negro Marquina||Basque Country
Rojo Alicante|阿里坎特红|Spain|Red|Alicante Red||Alicante
Blanco Macael|马卡埃尔白|Spain|White|||Almería
Crema Valencia|瓦伦西亚米黄|Spain|Beige|||Valencia
Thassos White|雅士白|Greece|White|Snow White||Thassos
Volakas|沃拉卡斯白|Greece|White|Jazz White Greece||Drama
Ariston White|阿里斯顿白|Greece|White|||Drama
Kavala White|卡瓦拉白|Greece|White|||Kavala
Green Tinos|蒂诺斯绿|Greece|Green|Verde Tinos||Tinos
Golden Spider|金蜘蛛|Greece|Beige|||Drama
Athens Wood|雅典木纹|Greece|Grey|||Attica
Afyon White|阿菲永白|Turkey|White|Afyon Sugar||Afyon
Afyon Violet|阿菲永紫|Turkey|Pink|Afyon Purple||Afyon
Burdur Beige|布尔杜尔米黄|Turkey|Beige|||Burdur
Crema Nuova|新米黄|Turkey|Beige|||Burdur
Tundra Grey|苔原灰|Turkey|Grey|Tundra Gray||Afyon
Elazig Cherry|伊拉齐樱桃红|Turkey|Red|Rosso Elazig||Elazığ
Milas Lilac|米拉斯紫罗兰|Turkey|White|||Muğla
Mugla White|穆拉白|Turkey|White|||Muğla
Bursa Beige|布尔萨米黄|Turkey|Beige|||Bursa
Ottoman Beige|奥特曼米黄|Turkey|Beige|||Bilecik
Champagne Gold|香槟金|Turkey|Gold|||Bilecik
Cappuccino|卡布奇诺|Turkey|Brown|||Kütahya
Sofitel Gold|索菲特金|Turkey|Gold|||Bilecik
Pietra Grey|伊朗灰|Iran|Grey|Pietra Gray||Isfahan
Sahara Beige|莎安娜米黄|Iran|Beige|Shayan Beige||Isfahan
Dehbid|德比德米黄|Iran|Beige|||Fars
Persian Grey|波斯灰|Iran|Grey|||Isfahan
Galala|埃及米黄|Egypt|Beige|Galala Classic||Suez
Sunny Menia|阳光米黄|Egypt|Beige|Sunny Beige;Sunny Light||Minya
Silvia Menia|西尔维亚米黄|Egypt|Beige|||Minya
Golden Line Beige|金线米黄|Egypt|Beige|Khatmia||Minya
Thala Beige|塔拉米黄|Tunisia|Beige|||Kasserine
Oman Beige|阿曼米黄|Oman|Beige|||Ibri
Guangxi White|广西白|China|White|Carrara China|M4501|Guangxi
Oriental White|东方白|China|White|Eastern White|M3301|Zhejiang
Jazz White|爵士白|China|White|Bianco Jazz|M3501|Fujian
Wooden Vein|木纹石|China|Grey|Serpeggiante China|M5201|Guizhou
Silver Dragon|银龙|China|Grey||M5202|Guizhou
Hang Grey|杭灰|China|Grey|Hangzhou Grey|M3302|Zhejiang
Golden Emperador|金啡网|China|Brown||M4202|Hubei
Grey Wood|灰木纹|China|Grey||M5203|Guizhou
Coffee Wood|咖啡木纹|China|Brown||M5204|Guizhou
Han White Jade|汉白玉|China|White|Chinese White Marble|M1101|Beijing
Snow Flake White|雪花白|China|White|Snow White Marble|M1301|Hebei
Songxiang Jade|松香玉|China|Yellow||M4201|Hubei
Dandong Green|丹东绿|China|Green|Dandong Jade|M2101|Liaoning
Laiyang Green|莱阳绿|China|Green||M3701|Shandong
Guizhou Wood Vein|贵州木纹|China|Beige||M5205|Guizhou
Silver White Dragon|银白龙|China|Grey||M3502|Fujian
Venus Grey|维纳斯灰|China|Grey||M4502|Guangxi
Pandora White|潘多拉白|China|White||M4503|Guangxi
Silver Fox|银狐|China|Grey||M5101|Sichuan
Magnolia White|白玉兰|China|White||M5102|Sichuan
Purple Sandalwood|紫檀木|China|Red||M5301|Yunnan
Black Wood Vein|黑木纹|China|Black||M5302|Yunnan
Fantasy Brown|幻影棕|India|Brown|Fantasy Brown Marble||Rajasthan
Makrana White|马克拉纳白|India|White|Makrana Marble||Rajasthan
Indian Green|大花绿|India|Green|Verde Guatemala;Rajasthan Green||Rajasthan
Rainforest Green|雨林绿|India|Green|||Rajasthan
Rainforest Brown|雨林棕|India|Brown|||Rajasthan
Udaipur Green|乌代浦尔绿|India|Green|||Rajasthan
Santo Tomas|圣托马斯米黄|Mexico|Beige|||Puebla
Ziarat White|齐亚拉特白|Pakistan|White|||Balochistan
Vietnam White|越南白|Vietnam|White|||Nghe An
Colorado Yule|科罗拉多尤尔|United States|White|Yule Marble||Colorado
Georgia White|佐治亚白|United States|White|||Georgia
Norwegian Rose|挪威玫瑰|Norway|Pink|||Fauske
Sivec White|锡韦茨白|North Macedonia|White|Sivec||Prilep
Connemara Green|康尼马拉绿|Ireland|Green|||Galway
Rouge Royal|比利时皇家红|Belgium|Red|||Namur
Belgian Black|比利时黑|Belgium|Black|Noir Belge||Namur
Rouge Languedoc|朗格多克红|France|Red|||Hérault
Rosso Francia|法国红|France|Red|||Hérault
Grand Antique|大古董|France|Black|Grand Antique d'Aubert||Ariège
#Limestone
Jura Beige|侏罗纪米黄|Germany|Beige|Jura Yellow||Bavaria
Jura Grey|侏罗纪灰|Germany|Grey|||Bavaria
Solnhofen|索伦霍芬|Germany|Beige|Solnhofen Plate||Bavaria
Anrochter Green|安罗赫特绿|Germany|Green|Anröchter||Westphalia
Moleanos|莫利亚诺斯|Portugal|Beige|||Leiria
Moca Cream|摩卡米黄|Portugal|Beige|Moca Creme||Leiria
Azul Valverde|瓦尔韦德蓝|Portugal|Grey|||Leiria
Capri Limestone|卡普里石灰石|Portugal|Beige|Capri||Leiria
Portland Stone|波特兰石|United Kingdom|White|||Dorset
Bath Stone|巴斯石|United Kingdom|Beige|||Somerset
Indiana Limestone|印第安纳石灰石|United States|Beige|Indiana Buff||Indiana
Texas Lueders|德州路德斯|United States|Beige|Lueders||Texas
Jerusalem Gold|耶路撒冷金|Israel|Gold|Jerusalem Stone||Judea
Jerusalem Grey|耶路撒冷灰|Israel|Grey|||Judea
Caen Stone|卡昂石|France|Beige|Pierre de Caen||Normandy
Massangis|马桑吉|France|Beige|||Burgundy
Comblanchien|孔布朗谢|France|Beige|||Burgundy
Vratza|弗拉察|Bulgaria|Beige|Vratza Limestone||Vratsa
Kanfanar|坎法纳尔|Croatia|Beige|||Istria
Istrian White|伊斯特拉白|Croatia|White|Istrian Stone||Istria
Sinai Pearl|西奈珍珠|Egypt|Beige|||Sinai
Limra|利姆拉|Turkey|Beige|||Antalya
Coral Stone|珊瑚石|Dominican Republic|Beige|Keystone||La Romana
Jordan Beige|约旦米黄|Jordan|Beige|||Ma'an
Shelly Limestone|贝壳石灰石|Egypt|Beige|||Minya
Nero Assoluto Zimbabwe Limestone|津巴布韦黑石灰石|Zimbabwe|Black|||Mutoko
Lagos Blue|拉各斯蓝|Portugal|Blue|Azul Lagos||Leiria
Vietnam Grey Limestone|越南灰石灰石|Vietnam|Grey|||Thanh Hoa
#Travertine
Roman Travertine|罗马洞石|Italy|Beige|Travertino Romano||Lazio
Travertino Navona|纳沃纳洞石|Italy|Beige|||Lazio
Tivoli Travertine|蒂沃利洞石|Italy|Beige|||Lazio
Travertino Silver|意大利银洞石|Italy|Grey|||Tuscany
Classic Travertine|经典洞石|Turkey|Beige|||Denizli
Denizli Travertine|代尼兹利洞石|Turkey|Beige|||Denizli
Walnut Travertine|胡桃木洞石|Turkey|Brown|Noce Travertine||Denizli
Silver Travertine|银灰洞石|Turkey|Grey|||Denizli
Ivory Travertine|象牙洞石|Turkey|Beige|||Denizli
Gold Travertine|金洞石|Turkey|Gold|||Denizli
Light Travertine|浅色洞石|Turkey|Beige|||Denizli
Red Travertine|红洞石|Iran|Red|Persian Red Travertine||Azarshahr
Yellow Travertine|黄洞石|Iran|Yellow|||Azarshahr
Chocolate Travertine|巧克力洞石|Iran|Brown|||Mahallat
White Travertine|白洞石|Iran|White|||Mahallat
Durango|杜兰戈|Mexico|Beige|Durango Cream||Durango
Peru Travertine|秘鲁洞石|Peru|Beige|||Junín
Chinese Beige Travertine|中国米黄洞石|China|Beige||L4201|Hubei
#Onyx
Honey Onyx|蜂蜜玉|Iran|Yellow|Onice Miele||Yazd
White Onyx|白玉|Iran|White|||Yazd
Green Onyx|绿玉|Pakistan|Green|Afghan Green Onyx||Balochistan
Pink Onyx|粉玉|Iran|Pink|||Yazd
Blue Onyx|蓝玉|Argentina|Blue|||San Luis
Red Onyx|红玉|Iran|Red|||Yazd
Tiger Onyx|虎纹玉|Iran|Brown|||Yazd
Mexican Onyx|墨西哥玉|Mexico|Beige|||Puebla
Cream Onyx|米白玉|Pakistan|Beige|||Balochistan
Multicolor Onyx|彩玉|Pakistan|Multicolor|||Balochistan
Lemon Onyx|柠檬玉|Iran|Yellow|||Yazd
Grey Onyx|灰玉|Iran|Grey|||Yazd
Orange Onyx|橙玉|Iran|Red|||Yazd
Afghanistan Jade|阿富汗玉|Afghanistan|Green|Afghan Jade||Helmand
Dragon Onyx|龙玉|Iran|Multicolor|||Yazd
Caramel Onyx|焦糖玉|Iran|Brown|||Yazd
Snow Onyx|雪花玉|Iran|White|||Yazd
#Quartzite
Taj Mahal|泰姬陵|Brazil|Beige|||Minas Gerais
Sea Pearl|海珍珠|Brazil|Grey|||Minas Gerais
Azul Macaubas|麦考巴斯蓝|Brazil|Blue|Macaubas Blue||Bahia
Cristallo|水晶石|Brazil|White|||Minas Gerais
White Macaubas|白麦考巴斯|Brazil|White|||Bahia
Perla Venata|珍珠威尼斯|Brazil|Grey|||Minas Gerais
Blue Roma|罗马蓝|Brazil|Blue|||Bahia
Infinity White|无限白|Brazil|White|||Minas Gerais
Patagonia|巴塔哥尼亚|Brazil|Multicolor|||Bahia
Fusion|融合|Brazil|Multicolor|Fusion Wow||Bahia
Alexandrita|亚历山大|Brazil|Multicolor|||Bahia
Amazonite|天河石|Brazil|Green|Amazon Green||Bahia
Mont Blanc|勃朗峰|Brazil|White|||Minas Gerais
Super White|超级白|Brazil|White|||Minas Gerais
Bianco Superiore|高级白|Brazil|White|||Minas Gerais
Sodalite Blue|方钠石蓝|Bolivia|Blue|Sodalite||Potosí
Kuppam Green|库帕姆绿|India|Green|||Andhra Pradesh
Oppdal|奥普达尔|Norway|Grey|Oppdal Quartzite||Trøndelag
Alta Quartzite|阿尔塔石英岩|Norway|Grey|||Finnmark
Calacatta Macaubas|卡拉卡塔麦考巴斯|Brazil|White|||Bahia
Van Gogh|梵高|Brazil|Multicolor|||Bahia
Mother of Pearl|珍珠母|Brazil|Grey|||Minas Gerais
#Sandstone
Rainbow Sandstone|彩虹砂岩|India|Multicolor|Indian Rainbow||Rajasthan
Teakwood Sandstone|柚木砂岩|India|Brown|Teak Wood||Rajasthan
Dholpur Beige|杜尔布尔米黄|India|Beige|||Rajasthan
Dholpur Pink|杜尔布尔粉|India|Pink|||Rajasthan
Kandla Grey|坎德拉灰|India|Grey|||Rajasthan
Raj Green|拉吉绿|India|Green|||Rajasthan
Autumn Brown|秋棕|India|Brown|||Rajasthan
Modak|莫达克|India|Red|||Rajasthan
Agra Red|阿格拉红|India|Red|||Uttar Pradesh
Lalitpur Yellow|拉利特普尔黄|India|Yellow|||Uttar Pradesh
Mint Sandstone|薄荷砂岩|India|Beige|||Rajasthan
Camel Dust|骆驼土黄|India|Beige|||Rajasthan
Sichuan Yellow Sandstone|四川黄砂岩|China|Yellow||Q5101|Sichuan
Sichuan Red Sandstone|四川红砂岩|China|Red||Q5102|Sichuan
Chinese White Sandstone|中国白砂岩|China|White||Q5301|Yunnan
Yorkstone|约克石|United Kingdom|Beige|York Stone||Yorkshire
Main Sandstone Red|美因红砂岩|Germany|Red|Mainsandstein||Franconia
Obernkirchen|奥伯恩基兴|Germany|Beige|||Lower Saxony
Sydney Sandstone|悉尼砂岩|Australia|Yellow|Hawkesbury Sandstone||New South Wales
Arizona Flagstone|亚利桑那石板|United States|Red|||Arizona
Vosges Sandstone|孚日砂岩|France|Red|Grès des Vosges||Vosges
Villamayor|维拉马约尔|Spain|Yellow|||Salamanca
#Slate
Brazil Black Slate|巴西黑板岩|Brazil|Black|||Minas Gerais
Welsh Slate|威尔士板岩|United Kingdom|Grey|Penrhyn Heather||Gwynedd
Spanish Black Slate|西班牙黑板岩|Spain|Black|Pizarra||Galicia
Indian Autumn Slate|印度秋色板岩|India|Multicolor|Autumn Rustic||Himachal Pradesh
Chinese Black Slate|中国黑板岩|China|Black||S1101|Beijing
Jiangxi Black Slate|江西黑板岩|China|Black||S3601|Jiangxi
Rusty Slate|锈板岩|China|Yellow|Rustic Slate|S1301|Hebei
Vermont Green|佛蒙特绿|United States|Green|||Vermont
Vermont Purple|佛蒙特紫|United States|Red|||Vermont
Buckingham Slate|白金汉板岩|United States|Black|||Virginia
Otta Slate|奥塔板岩|Norway|Grey|Otta Pillarguri||Oppland
Burlington Slate|伯灵顿板岩|United Kingdom|Green|||Cumbria
Portuguese Slate|葡萄牙板岩|Portugal|Black|Valongo Slate||Porto
Kund Multicolor|昆德彩色|India|Multicolor|||Haryana
Silver Grey Slate|银灰板岩|India|Grey|||Andhra Pradesh
Copper Slate|铜色板岩|India|Brown|||Himachal Pradesh
Jak Black|杰克黑|India|Black|||Andhra Pradesh
Montauk Black|蒙托克黑|United States|Black|||New York
#Basalt
Hainan Black Basalt|海南黑玄武岩|China|Black|Hainan Black|B4601|Hainan
Lava Grey|熔岩灰|China|Grey|Grey Lava|B3501|Fujian
Mongolia Basalt|蒙古黑玄武岩|China|Black|Inner Mongolia Basalt|B1501|Inner Mongolia
Fujian Basalt|福建玄武岩|China|Grey||B3502|Fujian
Basaltina|巴萨尔蒂纳|Italy|Grey|||Lazio
Vietnam Basalt|越南玄武岩|Vietnam|Black|||Dak Nong
Icelandic Basalt|冰岛玄武岩|Iceland|Black|||Reykjanes
Indonesian Andesite|印尼安山岩|Indonesia|Grey|Andesite||West Java
German Basalt Lava|德国玄武熔岩|Germany|Grey|Basaltlava Mayen||Eifel
Turkish Basalt|土耳其玄武岩|Turkey|Black|||Diyarbakır
#Blue Stone
Belgian Bluestone|比利时蓝石|Belgium|Blue|Petit Granit||Hainaut
Vietnam Blue Stone|越南青石|Vietnam|Blue|||Thanh Hoa
Chinese Blue Stone|中国青石|China|Blue|Qing Stone|L3701|Shandong
Shandong Blue Stone|山东青石|China|Blue||L3702|Shandong
Hebei Blue Stone|河北青石|China|Blue||L1301|Hebei
Pennsylvania Bluestone|宾夕法尼亚蓝石|United States|Blue|||Pennsylvania
Irish Blue Limestone|爱尔兰蓝石|Ireland|Blue|Kilkenny Limestone||Kilkenny
Kota Blue|科塔蓝|India|Blue|Kota Stone||Rajasthan
Tandur Blue|坦杜尔蓝|India|Blue|||Telangana
Australian Bluestone|澳洲蓝石|Australia|Blue|Harcourt Bluestone||Victoria
Welsh Blue Pennant|威尔士蓝帕南特|United Kingdom|Blue|||Glamorgan
#Soapstone
Brazilian Soapstone|巴西皂石|Brazil|Grey|||Minas Gerais
Santa Rita|圣丽塔皂石|Brazil|Grey|||Minas Gerais
Barroca|巴罗卡皂石|Brazil|Grey|||Minas Gerais
Finnish Soapstone|芬兰皂石|Finland|Grey|Tulikivi||North Karelia
Indian Green Soapstone|印度绿皂石|India|Green|||Rajasthan
Virginia Soapstone|弗吉尼亚皂石|United States|Grey|Alberene||Virginia
Chinese Soapstone|中国皂石|China|Green|Qingtian Stone|T3301|Zhejiang
Canadian Soapstone|加拿大皂石|Canada|Grey|||Quebec
)";

} // namespace

const QVector<Category>& categories()
{
    // Test values: density g/cm3, water absorption %, compressive and flexural strength kg/cm2. Each range
    // of a kind with a standard straddles one of its limits, so the demo shows stones that meet it and stones that
    // fail.
    static const QVector<Category> list{
        {"Basalt",
         "玄武岩",
         'B',
         "Paving, kerbs, exterior cladding, landscaping",
         {2.8, 3.0},
         {0.1, 0.5},
         {1500, 2500},
         {150, 250}},
        {"Blue Stone",
         "青石",
         'L',
         "Paving, steps, window sills, landscaping",
         {2.6, 2.75},
         {0.2, 0.8},
         {1000, 1600},
         {120, 180}},
        {"Granite",
         "花岗岩",
         'G',
         "Countertops, flooring, exterior cladding, monuments",
         {2.6, 3.0},
         {0.05, 0.4},
         {1300, 2500},
         {100, 200}},
        {"Limestone",
         "石灰石",
         'L',
         "Interior walls, flooring, facades, carving",
         {2.3, 2.6},
         {1.0, 6.0},
         {300, 1200},
         {50, 120}},
        {"Marble",
         "大理石",
         'M',
         "Interior flooring, wall cladding, vanity tops, sculpture",
         {2.6, 2.8},
         {0.1, 0.6},
         {700, 1500},
         {70, 200}},
        {"Onyx",
         "玉石",
         'Y',
         "Backlit panels, feature walls, vanity tops",
         {2.6, 2.75},
         {0.05, 0.3},
         {600, 1100},
         {60, 130}},
        {"Quartzite",
         "石英岩",
         'Q',
         "Countertops, feature walls, flooring",
         {2.55, 2.7},
         {0.1, 0.5},
         {1400, 2500},
         {130, 240}},
        {"Sandstone",
         "砂岩",
         'S',
         "Facades, paving, garden walls, carving",
         {2.1, 2.5},
         {1.5, 8.0},
         {250, 1100},
         {40, 110}},
        {"Slate", "板岩", 'S', "Roofing, flooring, wall cladding", {2.7, 2.85}, {0.1, 0.6}, {900, 1800}, {400, 900}},
        {"Soapstone",
         "皂石",
         'T',
         "Countertops, sinks, stoves, carving",
         {2.7, 3.0},
         {0.05, 0.5},
         {400, 900},
         {60, 120}},
        {"Travertine",
         "洞石",
         'L',
         "Flooring, facades, pool surrounds, wall cladding",
         {2.3, 2.6},
         {0.5, 4.0},
         {500, 1100},
         {60, 130}},
    };
    return list;
}

const QVector<Colour>& colours()
{
    static const QVector<Colour> list{
        {"Black", "黑色"}, {"White", "白色"},  {"Grey", "灰色"}, {"Beige", "米色"},
        {"Brown", "棕色"}, {"Red", "红色"},    {"Pink", "粉色"}, {"Green", "绿色"},
        {"Blue", "蓝色"},  {"Yellow", "黄色"}, {"Gold", "金色"}, {"Multicolor", "多色"},
    };
    return list;
}

const QVector<StoneName>& stoneNames()
{
    static const QVector<StoneName> list = [] {
        QHash<QString, int> categoryIndex;
        for (int i = 0; i < categories().size(); ++i)
            categoryIndex.insert(categories()[i].english, i);
        QVector<StoneName> result;
        int category = -1;
        const QStringList lines = QString::fromUtf8(kStones).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1Char('#'))) {
                category = categoryIndex.value(line.mid(1), -1);
                continue;
            }
            const QStringList f = line.split(QLatin1Char('|'));
            StoneName s;
            s.english = f.value(0);
            s.chinese = f.value(1);
            s.category = category;
            s.country = f.value(2);
            s.colour = f.value(3);
            s.synonyms = f.value(4).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            s.code = f.value(5);
            s.origin = f.value(6);
            result.append(s);
        }
        return result;
    }();
    return list;
}

const QVector<TradeTerm>& tradeTerms()
{
    static const QVector<TradeTerm> list{
        {"Natural Stone", "天然石材"},
        {"Granite", "花岗岩"},
        {"Marble", "大理石"},
        {"Limestone", "石灰石"},
        {"Travertine", "洞石"},
        {"Sandstone", "砂岩"},
        {"Slate", "板岩"},
        {"Quartzite", "石英岩"},
        {"Onyx", "玉石"},
        {"Basalt", "玄武岩"},
        {"Blue Stone", "青石"},
        {"Soapstone", "皂石"},
        {"Block", "荒料"},
        {"Slab", "大板"},
        {"Tile", "薄板"},
        {"Cut to Size", "规格板"},
        {"Countertop", "台面板"},
        {"Vanity Top", "浴室台面"},
        {"Paving Stone", "铺路石"},
        {"Kerbstone", "路沿石"},
        {"Cobblestone", "弹石"},
        {"Mosaic", "马赛克"},
        {"Tombstone", "墓碑石"},
        {"Window Sill", "窗台板"},
        {"Stair Tread", "踏步板"},
        {"Skirting", "踢脚线"},
        {"Column", "柱子"},
        {"Balustrade", "栏杆"},
        {"Polished", "光面"},
        {"Honed", "亚光面"},
        {"Flamed", "火烧面"},
        {"Bush Hammered", "荔枝面"},
        {"Sandblasted", "喷砂面"},
        {"Brushed", "刷面"},
        {"Leathered", "皮革面"},
        {"Split Face", "自然面"},
        {"Tumbled", "仿古面"},
        {"Sawn Cut", "机切面"},
        {"Chiselled", "凿面"},
        {"Quarry", "矿山"},
        {"Vein", "纹路"},
        {"Resin Treatment", "补胶"},
        {"Bookmatch", "对纹"},
        {"Edge Profile", "边型"},
    };
    return list;
}

QStringList regionsOf(const QString& country)
{
    static const QHash<QString, QStringList> regions{
        {"China", {"Fujian", "Shandong", "Guangxi", "Hubei", "Hebei"}},
        {"India", {"Karnataka", "Andhra Pradesh", "Tamil Nadu", "Rajasthan"}},
        {"Italy", {"Tuscany", "Veneto", "Lombardy", "Sardinia"}},
        {"Brazil", {"Espírito Santo", "Minas Gerais", "Bahia"}},
        {"Spain", {"Alicante", "Almería", "Galicia"}},
        {"Turkey", {"Afyon", "Denizli", "Burdur", "Muğla"}},
    };
    return regions.value(country, {country});
}
