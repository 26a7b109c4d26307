// WCAG's contrast ratio of two computed colours, "rgb(r, g, b)" or
// "rgba(r, g, b, a)" (the alpha is not weighed).
export function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, bl] = colour.match(/[0-9.]+/g).slice(0, 3).map((c) => {
      const s = Number(c) / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}
