#pragma once

class CardView;

// How the product window's list tabs lay out their cards, once the pager has
// made one row per shown field (and a "<field>_Pic" row per picture field).
// Each leaves a view without records, or without the rows it expects, as it is.
namespace ProductCards {

// Suppliers: the product picture across the card, product and company below,
// then the tick box, flag and country on one line, and a button to contact the supplier.
void arrangeSuppliers(CardView& view);
// Price lists: the picture across the card, then title, date and company, then flag and country.
void arrangePrices(CardView& view);
// Buying leads: the picture across the card, then the theme, then flag and country.
void arrangeBuyers(CardView& view);

} // namespace ProductCards
